/* Stand-in for the installed game. It checks the command line the launcher
 * must use, then reports what it received: arguments, working directory, the
 * game variables and the cheat file. Tests read the report from
 * standin-game-report.txt in the working directory (and from standard output,
 * which the launcher appends to its process log). The active cheat file named
 * by DUSKMERE_CHEATS_FILE is parsed with the game's cheat engine and every
 * usable cheat is applied once to a simulated 2 MiB main RAM; the report
 * lists each cheat and every write it made.
 *
 * Test switches, read from the environment:
 *   DUSKMERE_STANDIN_GAME_EXIT=N     exit with status N after reporting
 *   DUSKMERE_STANDIN_GAME_SECONDS=N  stay running N seconds first
 *   DUSKMERE_STANDIN_GAME_INPUT=TEXT append TEXT to build-release/input.ini
 *                                    while running, as the game's own menu
 *                                    changes a binding
 */
#define _POSIX_C_SOURCE 200809L
#include "cheats/cheats.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static const char* const game_variables[20] = {
    "DUSKMERE_VOLUME",
    "PSX_VSYNC",
    "PSX_LOW_LATENCY_INPUT",
    "DUSKMERE_MOUSE_SENSITIVITY",
    "DUSKMERE_POSTFX",
    "DUSKMERE_FXAA",
    "DUSKMERE_SHARPEN",
    "DUSKMERE_STICK_SENSITIVITY",
    "DUSKMERE_STICK_DEADZONE",
    "DUSKMERE_DEPTH_BUFFER",
    "DUSKMERE_AMBIENT_OCCLUSION",
    "DUSKMERE_PIXEL_LIGHTING",
    "DUSKMERE_SMOOTH_FOG",
    "DUSKMERE_FRAME_UNLOCK",
    "DUSKMERE_TARGET_FPS",
    "DUSKMERE_SMOOTH_CAMERA",
    "DUSKMERE_SMOOTH_OBJECTS",
    "DUSKMERE_CHEATS_FILE",
    "DUSKMERE_FOV",
    "DUSKMERE_DRAW_DISTANCE",
};

static void report(FILE* out, int argc, char** argv, const char* cwd) {
    fprintf(out, "stand-in game report\n");
    for (int i = 0; i < argc; ++i) fprintf(out, "arg[%d]=%s\n", i, argv[i]);
    fprintf(out, "cwd=%s\n", cwd);
    for (int i = 0; i < 20; ++i) {
        const char* value = getenv(game_variables[i]);
        if (value)
            fprintf(out, "env %s=%s\n", game_variables[i], value);
        else
            fprintf(out, "env %s unset\n", game_variables[i]);
    }
}

static uint8_t ram[DUSKMERE_CHEAT_RAM_SIZE];
static FILE* write_log[2];

static void log_write(const char* kind, uint32_t address, unsigned value) {
    for (int i = 0; i < 2; ++i)
        if (write_log[i]) fprintf(write_log[i], "  %s 0x%08X = 0x%X\n", kind, (unsigned)address, value);
}
/* The engine only hands out addresses inside main RAM; the mask keeps a
 * mistake from reaching outside the array all the same. */
static uint32_t ram_offset(uint32_t address) {
    return (address - DUSKMERE_CHEAT_RAM_BASE) & (DUSKMERE_CHEAT_RAM_SIZE - 2u);
}
static uint8_t read8(uint32_t a) { return ram[(a - DUSKMERE_CHEAT_RAM_BASE) & (DUSKMERE_CHEAT_RAM_SIZE - 1u)]; }
static uint16_t read16(uint32_t a) {
    uint32_t o = ram_offset(a);
    return (uint16_t)(ram[o] | ram[o + 1] << 8);
}
static void write8(uint32_t a, uint8_t v) {
    ram[(a - DUSKMERE_CHEAT_RAM_BASE) & (DUSKMERE_CHEAT_RAM_SIZE - 1u)] = v;
    log_write("write8", a, v);
}
static void write16(uint32_t a, uint16_t v) {
    uint32_t o = ram_offset(a);
    ram[o] = (uint8_t)(v & 0xFF);
    ram[o + 1] = (uint8_t)(v >> 8);
    log_write("write16", a, v);
}

/* Reads the whole cheat file; NULL when it cannot be read. */
static char* read_file(const char* path, size_t* length) {
    FILE* f = fopen(path, "rb");
    if (!f) return NULL;
    size_t capacity = 1 << 16, used = 0;
    char* text = malloc(capacity);
    while (text) {
        size_t n = fread(text + used, 1, capacity - used, f);
        used += n;
        if (used < capacity) break;
        char* bigger = realloc(text, capacity * 2);
        if (!bigger) {
            free(text);
            text = NULL;
            break;
        }
        text = bigger;
        capacity *= 2;
    }
    int failed = ferror(f);
    fclose(f);
    if (failed) {
        free(text);
        return NULL;
    }
    *length = used;
    return text;
}

static void apply_cheats(FILE* out0, FILE* out1) {
    FILE* outs[2] = {out0, out1};
    const char* path = getenv("DUSKMERE_CHEATS_FILE");
    for (int i = 0; i < 2; ++i)
        if (outs[i]) fprintf(outs[i], "cheats file=%s\n", path ? path : "(unset)");
    if (!path || !*path) return;
    size_t length = 0;
    char* text = read_file(path, &length);
    if (!text) {
        for (int i = 0; i < 2; ++i)
            if (outs[i]) fprintf(outs[i], "cheats unreadable\n");
        return;
    }
    duskmere_cheat_set set = {0};
    int parsed = duskmere_cheats_parse(text, length, &set);
    static const duskmere_cheat_memory memory = {read8, read16, write8, write16};
    write_log[0] = out0;
    write_log[1] = out1;
    for (size_t c = 0; c < set.count; ++c) {
        const duskmere_cheat* cheat = &set.cheats[c];
        for (int i = 0; i < 2; ++i) {
            if (!outs[i]) continue;
            if (cheat->reason)
                fprintf(outs[i], "cheat \"%s\" skipped: %s\n", cheat->name, cheat->reason);
            else
                fprintf(outs[i], "cheat \"%s\" value %u applied\n", cheat->name, (unsigned)cheat->value);
        }
        if (!cheat->reason) duskmere_cheat_apply(cheat, &memory);
    }
    write_log[0] = write_log[1] = NULL;
    if (!parsed)
        for (int i = 0; i < 2; ++i)
            if (outs[i]) fprintf(outs[i], "cheats: out of memory\n");
    duskmere_cheats_free(&set);
    free(text);
}

static int usage(const char* why) {
    fprintf(stderr, "DuskmereGame: %s\nUsage: DuskmereGame --no-launcher --game /absolute/path/game.toml\n", why);
    return 64;
}

int main(int argc, char** argv) {
    if (argc != 4 || strcmp(argv[1], "--no-launcher") != 0 || strcmp(argv[2], "--game") != 0)
        return usage("unexpected command line");
    if (argv[3][0] != '/') return usage("the game.toml path must be absolute");
    struct stat st;
    if (stat(argv[3], &st) != 0 || !S_ISREG(st.st_mode)) return usage("game.toml not found");

    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) strcpy(cwd, "?");

    report(stdout, argc, argv, cwd);
    FILE* file = fopen("standin-game-report.txt", "w");
    if (file) report(file, argc, argv, cwd);
    apply_cheats(stdout, file);
    if (file) fclose(file);
    fflush(stdout);

    const char* input = getenv("DUSKMERE_STANDIN_GAME_INPUT");
    if (input && *input) {
        FILE* bindings = fopen("build-release/input.ini", "a");
        if (!bindings || fputs(input, bindings) < 0 || fclose(bindings) != 0) return usage("cannot change input.ini");
    }
    const char* seconds = getenv("DUSKMERE_STANDIN_GAME_SECONDS");
    if (seconds && *seconds) {
        struct timespec t = {atoi(seconds), 0};
        nanosleep(&t, NULL);
    }
    const char* status = getenv("DUSKMERE_STANDIN_GAME_EXIT");
    return status && *status ? atoi(status) : 0;
}

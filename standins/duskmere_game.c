/* Stand-in for the installed game. It checks the command line the launcher
 * must use, then reports what it received: arguments, working directory, the
 * game variables and the cheat file. Tests read the report from
 * standin-game-report.txt in the working directory (and from standard output,
 * which the launcher appends to its process log).
 *
 * Test switches, read from the environment:
 *   DUSKMERE_STANDIN_GAME_EXIT=N     exit with status N after reporting
 *   DUSKMERE_STANDIN_GAME_SECONDS=N  stay running N seconds first
 */
#define _POSIX_C_SOURCE 200809L
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static const char *const game_variables[20] = {
    "DUSKMERE_VOLUME", "PSX_VSYNC", "PSX_LOW_LATENCY_INPUT", "DUSKMERE_MOUSE_SENSITIVITY",
    "DUSKMERE_POSTFX", "DUSKMERE_FXAA", "DUSKMERE_SHARPEN", "DUSKMERE_STICK_SENSITIVITY",
    "DUSKMERE_STICK_DEADZONE", "DUSKMERE_DEPTH_BUFFER", "DUSKMERE_AMBIENT_OCCLUSION",
    "DUSKMERE_PIXEL_LIGHTING", "DUSKMERE_SMOOTH_FOG", "DUSKMERE_FRAME_UNLOCK", "DUSKMERE_TARGET_FPS",
    "DUSKMERE_SMOOTH_CAMERA", "DUSKMERE_SMOOTH_OBJECTS", "DUSKMERE_CHEATS_FILE", "DUSKMERE_FOV",
    "DUSKMERE_DRAW_DISTANCE",
};

static void report(FILE *out, int argc, char **argv, const char *cwd) {
    fprintf(out, "stand-in game report\n");
    for (int i = 0; i < argc; ++i) fprintf(out, "arg[%d]=%s\n", i, argv[i]);
    fprintf(out, "cwd=%s\n", cwd);
    for (int i = 0; i < 20; ++i) {
        const char *value = getenv(game_variables[i]);
        if (value)
            fprintf(out, "env %s=%s\n", game_variables[i], value);
        else
            fprintf(out, "env %s unset\n", game_variables[i]);
    }
}

static int usage(const char *why) {
    fprintf(stderr, "DuskmereGame: %s\nUsage: DuskmereGame --no-launcher --game /absolute/path/game.toml\n", why);
    return 64;
}

int main(int argc, char **argv) {
    if (argc != 4 || strcmp(argv[1], "--no-launcher") != 0 || strcmp(argv[2], "--game") != 0)
        return usage("unexpected command line");
    if (argv[3][0] != '/') return usage("the game.toml path must be absolute");
    struct stat st;
    if (stat(argv[3], &st) != 0 || !S_ISREG(st.st_mode)) return usage("game.toml not found");

    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) strcpy(cwd, "?");

    report(stdout, argc, argv, cwd);
    FILE *file = fopen("standin-game-report.txt", "w");
    if (file) {
        report(file, argc, argv, cwd);
        fclose(file);
    }
    fflush(stdout);

    const char *seconds = getenv("DUSKMERE_STANDIN_GAME_SECONDS");
    if (seconds && *seconds) {
        struct timespec t = {atoi(seconds), 0};
        nanosleep(&t, NULL);
    }
    const char *status = getenv("DUSKMERE_STANDIN_GAME_EXIT");
    return status && *status ? atoi(status) : 0;
}

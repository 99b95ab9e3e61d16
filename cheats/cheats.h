/* GameShark cheat codes for Duskmere, read from DuckStation-style .cht text.
 *
 * Plain C11 with no dependency on the launcher, so the game can build it too.
 *
 * A parse keeps every cheat section it finds; a cheat that cannot run safely
 * on this game carries a one-sentence `reason` instead of being dropped, so a
 * user interface can list it and say why. All checking happens at parse time:
 * duskmere_cheat_apply() runs every frame and neither parses nor allocates.
 *
 * Limits (fixed): name 127 bytes, description 511 bytes, option name 63 bytes,
 * 64 codes and 64 options per cheat, numbers up to 4294967295, slide counts
 * up to 255. Longer texts are cut at a UTF-8 character boundary.
 *
 * Guest memory: 2 MiB of main RAM, addressed through its cached view
 * 0x80000000. Only codes that stay inside main RAM are accepted, and no write
 * may touch the first 0x10800 bytes (the BIOS kernel).
 *
 * Use:
 *     duskmere_cheat_set set = {0};
 *     if (!duskmere_cheats_parse(text, length, &set)) { out of memory }
 *     for (size_t i = 0; i < set.count; ++i)
 *         if (!set.cheats[i].reason) duskmere_cheat_apply(&set.cheats[i], &memory);
 *     duskmere_cheats_free(&set);
 */
#ifndef DUSKMERE_CHEATS_H
#define DUSKMERE_CHEATS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DUSKMERE_CHEAT_NAME_SIZE 128
#define DUSKMERE_CHEAT_DESCRIPTION_SIZE 512
#define DUSKMERE_CHEAT_OPTION_NAME_SIZE 64
#define DUSKMERE_CHEAT_MAX_CODES 64
#define DUSKMERE_CHEAT_MAX_OPTIONS 64

/* Main RAM and the kernel area at its start, as offsets from its base. */
#define DUSKMERE_CHEAT_RAM_BASE 0x80000000u
#define DUSKMERE_CHEAT_RAM_SIZE 0x200000u
#define DUSKMERE_CHEAT_KERNEL_SIZE 0x10800u

typedef uint32_t duskmere_cheat_value_kind;
#define DUSKMERE_CHEAT_VALUE_NONE 0u    /* the cheat holds no value */
#define DUSKMERE_CHEAT_VALUE_OPTIONS 1u /* chosen among `options` */
#define DUSKMERE_CHEAT_VALUE_RANGE 2u   /* any number from range_min to range_max */

/* One accepted code line. A slide (type 50) is merged into the code after it. */
typedef struct duskmere_cheat_code {
    uint32_t address;     /* 0x80000000 + the 24-bit offset of the first word */
    uint16_t value;       /* the value word, wildcard digits read as 0 */
    uint16_t value_step;  /* slide: added to the value per repetition */
    uint16_t mask;        /* 0xF at every wildcard digit of the value word */
    uint8_t shift;        /* lowest set bit of mask: 0, 4, 8 or 12 */
    uint8_t type;         /* 0x30, 0x80, 0xD0-0xD3 or 0xE0-0xE3 */
    uint8_t count;        /* slide repetitions 1-255; 0 without a slide */
    uint8_t address_step; /* slide: added to the address per repetition */
} duskmere_cheat_code;

typedef struct duskmere_cheat_option {
    char name[DUSKMERE_CHEAT_OPTION_NAME_SIZE]; /* NUL-terminated, may be empty */
    uint32_t value;
} duskmere_cheat_option;

/* Fixed size, no heap pointers: records move freely when the set grows. */
typedef struct duskmere_cheat {
    char name[DUSKMERE_CHEAT_NAME_SIZE];               /* between the header's brackets */
    char description[DUSKMERE_CHEAT_DESCRIPTION_SIZE]; /* last Description line */
    const char* reason;                                /* NULL when usable; constant text, never freed */
    size_t start;                                      /* offset of the header line (before its leading white space) */
    size_t end;                                        /* offset of the next header line, or the text length */
    size_t code_count;
    duskmere_cheat_code codes[DUSKMERE_CHEAT_MAX_CODES];
    duskmere_cheat_value_kind value_kind;
    uint32_t range_min;
    uint32_t range_max;
    size_t option_count;
    duskmere_cheat_option options[DUSKMERE_CHEAT_MAX_OPTIONS];
    uint32_t value; /* the chosen value, filling the wildcard digits */
} duskmere_cheat;

/* Caller-owned; zero-fill it before the first parse. */
typedef struct duskmere_cheat_set {
    duskmere_cheat* cheats;
    size_t count;
    size_t capacity;
} duskmere_cheat_set;

/* The host's access to guest memory; guest addresses as in the codes. */
typedef struct duskmere_cheat_memory {
    uint8_t (*read8)(uint32_t address);
    uint16_t (*read16)(uint32_t address);
    void (*write8)(uint32_t address, uint8_t value);
    void (*write16)(uint32_t address, uint16_t value);
} duskmere_cheat_memory;

/* Appends one record per cheat section of `text` (`length` bytes, no NUL
 * needed) that is not ignored, in text order. Returns 1 once the whole text
 * has been read, 0 when the array could not grow; the set then keeps every
 * record added so far, each complete, and must still be freed. */
int duskmere_cheats_parse(const char* text, size_t length, duskmere_cheat_set* set);

/* Finds the first cheat section that begins at or after `from`, which is 0 or
 * an `end` stored by an earlier call on the same text. Stores the offset of
 * its header line in *start and that of the next header line, or `length`,
 * in *end: the offsets a parse of the whole text gives the section's record.
 * Returns 0 when no section is left.
 *
 * Parsing the bytes from start to end on their own yields that record (none
 * when the section is ignored) with both offsets less by `start`. A caller
 * can so go through a large text one record at a time instead of holding a
 * record for every section at once. */
int duskmere_cheats_section(const char* text, size_t length, size_t from, size_t* start, size_t* end);

/* Releases the array; harmless on a zero-filled set. */
void duskmere_cheats_free(duskmere_cheat_set* set);

/* Runs the cheat's codes once. It does not look at `reason`. */
void duskmere_cheat_apply(const duskmere_cheat* cheat, const duskmere_cheat_memory* memory);

/* 1 when `value` may be chosen for the cheat, else 0. */
int duskmere_cheat_choice_valid(const duskmere_cheat* cheat, uint32_t value);

#ifdef __cplusplus
}
#endif

#endif /* DUSKMERE_CHEATS_H */

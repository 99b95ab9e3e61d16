/* The game's side of the engine, in plain C: parse the active cheat file,
 * then apply every usable cheat to main RAM reached through plain functions. */
#include "cheats/cheats.h"

#include <string.h>

int duskmere_test_apply_from_c(void);

static uint8_t ram[DUSKMERE_CHEAT_RAM_SIZE];

/* Keeps only the low bits of the distance from the RAM base, so the index stays inside the array.
   This works only while the RAM size is a power of two. */
static uint32_t offset_of(uint32_t address) {
    return (address - DUSKMERE_CHEAT_RAM_BASE) & (DUSKMERE_CHEAT_RAM_SIZE - 1u);
}
static uint8_t read8(uint32_t address) { return ram[offset_of(address)]; }
/* Joins the bytes low one first, matching write16 whatever the host's own byte order is. */
static uint16_t read16(uint32_t address) {
    uint32_t o = offset_of(address);
    return (uint16_t)(ram[o] | ram[o + 1] << 8);
}
static void write8(uint32_t address, uint8_t value) { ram[offset_of(address)] = value; }
static void write16(uint32_t address, uint16_t value) {
    uint32_t o = offset_of(address);
    ram[o] = (uint8_t)value;
    ram[o + 1] = (uint8_t)(value >> 8);
}

int duskmere_test_apply_from_c(void) {
    static const char text[] = "[Stats\\Max HP]\r\n"
                               "Value = 999\r\n"
                               "OptionRange = 1:9999\r\n"
                               "8001A000 ????\r\n"
                               "[Unusable]\n"
                               "80000000 FFFF\n"
                               "[Gold]\n"
                               "3001A010 63\n";
    const duskmere_cheat_memory memory = {read8, read16, write8, write16};
    duskmere_cheat_set set = {0};
    size_t i;
    /* The array is static, so bytes from an earlier call would otherwise still be there. */
    memset(ram, 0, sizeof ram);
    /* The size leaves out the literal's closing NUL. A failed check returns its line number, which
       is never 0, so the caller can tell where it stopped. */
    if (!duskmere_cheats_parse(text, sizeof text - 1, &set)) return __LINE__;
    if (set.count != 3) return __LINE__;
    for (i = 0; i < set.count; ++i)
        if (!set.cheats[i].reason) duskmere_cheat_apply(&set.cheats[i], &memory);
    duskmere_cheats_free(&set);
    /* 999 is 0x03E7, stored low byte first. */
    if (ram[0x1A000] != 0xE7 || ram[0x1A001] != 0x03) return __LINE__;
    if (ram[0x1A010] != 0x63) return __LINE__;
    /* The unusable cheat aims at the first bytes of RAM; they stay 0 because the loop skips cheats
       that carry a reason. */
    if (ram[0] != 0 || ram[1] != 0) return __LINE__;
    return 0;
}

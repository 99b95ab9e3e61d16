/* libFuzzer target: any bytes parse without a fault, every record keeps the
 * promises the launcher and the game rely on, applying any record stays
 * inside main RAM and away from the kernel, and parsing section by section
 * gives the same records as parsing the whole text. */
#include "cheats/cheats.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Each input is parsed as a whole, and every record is checked field by field before it is applied
   twice against a static RAM image. The memory callbacks do their own bounds, alignment and kernel
   checks, so a bad access is caught at the moment it happens. Afterwards the same bytes are parsed
   again section by section and compared with the first result, which therefore has to stay
   unchanged until then. A broken promise ends in abort(), which libFuzzer reports as a crash for
   that input. */
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

/* The do/while makes the macro one statement, so it can stand unbraced between if and else. The
   condition is evaluated exactly once in every build, so calls with side effects, such as the
   parse itself, may sit inside it. */
#define CHECK(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            fprintf(stderr, "invariant failed at line %d: %s\n", __LINE__, #condition);                                \
            abort();                                                                                                   \
        }                                                                                                              \
    } while (0)

/* Compared by full text: a reason added or reworded in the parser must be changed here too, or the
   first input that reaches it aborts. */
static const char* const reasons[] = {
    "Assembly and other non-GameShark codes are not supported.",
    "Codes that need manual activation are not supported.",
    "Has a line that is not a GameShark code.",
    "Uses a code type that is not supported; only 30, 50, 80, D0-D3 and E0-E3 are.",
    "Has a 50 code that is not followed by a 30 or 80 code.",
    "Uses an address outside main RAM.",
    "Uses a 16-bit code at an odd address.",
    "Changes the BIOS kernel, which cannot be changed safely.",
    "Has too many lines.",
    "Has too many options.",
    "Has a value to choose but no Option or OptionRange.",
    "Has no codes.",
    "Ends with a condition that has no code after it.",
};

/* Index 0 stands for guest address 0x80000000. The bytes stay as they are from one input to the
   next. */
static uint8_t ram[DUSKMERE_CHEAT_RAM_SIZE];

/* The whole access must fit, not just its first byte: 0x801FFFFF passes with width 1 but aborts
   with width 2, whose last valid offset is 0x1FFFFE. */
static uint32_t offset_of(uint32_t address, uint32_t width) {
    CHECK(address >= DUSKMERE_CHEAT_RAM_BASE);
    CHECK(address - DUSKMERE_CHEAT_RAM_BASE <= DUSKMERE_CHEAT_RAM_SIZE - width);
    return address - DUSKMERE_CHEAT_RAM_BASE;
}
static uint8_t read8(uint32_t address) { return ram[offset_of(address, 1)]; }
static uint16_t read16(uint32_t address) {
    uint32_t o = offset_of(address, 2);
    CHECK((o & 1u) == 0);
    /* Low byte first: bytes 0x34, 0x12 read as 0x1234. */
    return (uint16_t)(ram[o] | ram[o + 1] << 8);
}
static void write8(uint32_t address, uint8_t value) {
    uint32_t o = offset_of(address, 1);
    /* Only writes have this lower bound; conditions may read the kernel area. */
    CHECK(o >= DUSKMERE_CHEAT_KERNEL_SIZE);
    ram[o] = value;
}
static void write16(uint32_t address, uint16_t value) {
    uint32_t o = offset_of(address, 2);
    CHECK(o >= DUSKMERE_CHEAT_KERNEL_SIZE && (o & 1u) == 0);
    ram[o] = (uint8_t)value;
    ram[o + 1] = (uint8_t)(value >> 8);
}
/* Positional, so the order must follow the members of duskmere_cheat_memory. */
static const duskmere_cheat_memory memory = {read8, read16, write8, write16};

static int is_space(uint8_t c) { return c == ' ' || (c >= 9 && c <= 13); }
static int is_condition(uint8_t type) { return (type >= 0xD0 && type <= 0xD3) || (type >= 0xE0 && type <= 0xE3); }

static void check_text(const char* text, size_t size, size_t limit) {
    const char* nul = memchr(text, '\0', size);
    /* The search stops at the array's size, so a missing NUL is caught here before strlen could
       run past the field. */
    CHECK(nul != NULL);
    CHECK((size_t)(nul - text) <= limit);
}

static void check_code(const duskmere_cheat_code* code) {
    uint32_t width = (code->type == 0x30 || code->type >= 0xE0) ? 1u : 2u;
    uint32_t offset, last;
    CHECK(code->type == 0x30 || code->type == 0x80 || is_condition(code->type));
    CHECK(code->address >= DUSKMERE_CHEAT_RAM_BASE);
    offset = code->address - DUSKMERE_CHEAT_RAM_BASE;
    CHECK(offset < DUSKMERE_CHEAT_RAM_SIZE);
    /* Offset of the last repetition; the first adds nothing. Offset 0x10800 with count 3 and step
       4 ends at 0x10808. Steps are unsigned, so the first offset is the lowest and the kernel
       check below needs only that one. */
    last = code->count ? offset + (uint32_t)(code->count - 1) * code->address_step : offset;
    CHECK(last + width <= DUSKMERE_CHEAT_RAM_SIZE);
    if (width == 1) CHECK(code->value <= 0xFF && code->mask <= 0xFF);
    /* An odd step matters only from the second repetition on. */
    if (width == 2) CHECK((offset & 1u) == 0 && (code->count < 2 || (code->address_step & 1u) == 0));
    if (!is_condition(code->type)) CHECK(offset >= DUSKMERE_CHEAT_KERNEL_SIZE);
    if (is_condition(code->type)) CHECK(code->count == 0);
    if (code->count == 0) CHECK(code->address_step == 0 && code->value_step == 0);
    CHECK((code->value & code->mask) == 0);
    if (code->mask == 0) {
        CHECK(code->shift == 0);
    } else {
        CHECK(code->shift <= 12 && code->shift % 4 == 0);
        /* The shift must point at the lowest wildcard digit. Mask 0x0FF0 needs shift 4: the digit
           there is 0xF and no bit lies below it. */
        CHECK(((code->mask >> code->shift) & 0xFu) == 0xFu);
        CHECK((code->mask & ((1u << code->shift) - 1u)) == 0);
    }
}

/* The launcher parses one section at a time into one reused record: that
 * must give the records of the whole-text parse, byte for byte, once their
 * offsets are moved by the section's start. */
static void check_sections(const uint8_t* data, size_t size, const duskmere_cheat_set* whole) {
    duskmere_cheat_set one = {0};
    size_t from = 0, start = 0, end = 0, records = 0;
    for (; duskmere_cheats_section((const char*)data, size, from, &start, &end); from = end) {
        CHECK(start >= from && start < end && end <= size);
        /* Parsing appends, so the count goes back to 0 while the allocated array is reused. */
        one.count = 0;
        CHECK(duskmere_cheats_parse((const char*)data + start, end - start, &one) == 1);
        CHECK(one.count <= 1);
        /* An ignored section yields no record, so the index into the whole parse stays put. */
        if (one.count == 0) continue;
        CHECK(records < whole->count);
        /* A section at 40 to 90 parsed alone reports 0 and 50; adding 40 restores both. */
        one.cheats[0].start += start;
        one.cheats[0].end += start;
        /* This also compares unused slots, bytes after each NUL, any padding and the reason as a
           pointer, so the parser must fill records identically both times. */
        CHECK(memcmp(&one.cheats[0], &whole->cheats[records], sizeof one.cheats[0]) == 0);
        ++records;
    }
    CHECK(records == whole->count);
    duskmere_cheats_free(&one);
}

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    duskmere_cheat_set set = {0};
    /* A leading UTF-8 byte order mark is no part of any section, so the first record may start
       only after it. */
    size_t base = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
    size_t i, k;
    size_t previous_end = base;

    CHECK(duskmere_cheats_parse((const char*)data, size, &set) == 1);
    CHECK(set.count <= set.capacity);
    for (i = 0; i < set.count; ++i) {
        const duskmere_cheat* cheat = &set.cheats[i];
        size_t at = cheat->start;
        duskmere_cheat copy;

        /* Records are ordered and never overlap; gaps are allowed, since ignored sections leave
           them. */
        CHECK(cheat->start >= previous_end);
        CHECK(cheat->start + 2 <= cheat->end && cheat->end <= size);
        previous_end = cheat->end;
        while (at < cheat->end && is_space(data[at]) && data[at] != '\n') ++at;
        CHECK(at < cheat->end && data[at] == '[');

        check_text(cheat->name, sizeof cheat->name, DUSKMERE_CHEAT_NAME_SIZE - 1);
        CHECK(at + 1 + strlen(cheat->name) <= cheat->end);
        /* The name is a prefix of the text after the bracket, so one cut to 127 bytes passes too.
           The length check before it keeps the comparison inside the section. */
        CHECK(memcmp(cheat->name, data + at + 1, strlen(cheat->name)) == 0);
        check_text(cheat->description, sizeof cheat->description, DUSKMERE_CHEAT_DESCRIPTION_SIZE - 1);

        CHECK(cheat->code_count <= DUSKMERE_CHEAT_MAX_CODES);
        CHECK(cheat->option_count <= DUSKMERE_CHEAT_MAX_OPTIONS);
        for (k = 0; k < cheat->option_count; ++k)
            check_text(cheat->options[k].name, sizeof cheat->options[k].name, DUSKMERE_CHEAT_OPTION_NAME_SIZE - 1);
        for (k = 0; k < cheat->code_count; ++k) check_code(&cheat->codes[k]);

        CHECK(cheat->value_kind <= DUSKMERE_CHEAT_VALUE_RANGE);
        if (cheat->value_kind == DUSKMERE_CHEAT_VALUE_OPTIONS) CHECK(cheat->option_count >= 1);
        if (cheat->value_kind == DUSKMERE_CHEAT_VALUE_RANGE) CHECK(cheat->range_min <= cheat->range_max);
        if (cheat->value_kind != DUSKMERE_CHEAT_VALUE_NONE)
            CHECK(duskmere_cheat_choice_valid(cheat, cheat->value) == 1);
        else
            CHECK(cheat->value == 0 && duskmere_cheat_choice_valid(cheat, cheat->value) == 0);

        if (cheat->reason) {
            int known = 0;
            for (k = 0; k < sizeof reasons / sizeof reasons[0]; ++k)
                if (strcmp(cheat->reason, reasons[k]) == 0) known = 1;
            CHECK(known);
        } else {
            CHECK(cheat->code_count >= 1);
            /* The count check above keeps this index from wrapping below zero. */
            CHECK(!is_condition(cheat->codes[cheat->code_count - 1].type));
        }

        /* Applying runs whatever codes a record holds, usable or not, with
         * its own value and with every wildcard bit set. */
        duskmere_cheat_apply(cheat, &memory);
        /* Changing the record itself would make the later section comparison fail. */
        memcpy(&copy, cheat, sizeof copy);
        copy.value = 0xFFFFFFFFu;
        duskmere_cheat_apply(&copy, &memory);
    }
    check_sections(data, size, &set);
    duskmere_cheats_free(&set);
    CHECK(set.cheats == NULL && set.count == 0 && set.capacity == 0);
    return 0;
}

/*
 * Turns the text of a cheat file into records, and applies one record's codes to memory through
 * read and write functions the caller supplies. The parser works line by line: a bracketed header
 * opens a record, key and code lines fill it, and the next header or the end of the text closes
 * it, which is when its value and its reason for being unusable are settled. Facts needed only
 * while a section is read sit in a parse_state that is wiped for each new record. A bad line marks
 * its cheat instead of stopping the parse; only failing to grow the array does that.
 */
#include "cheats.h"

#include <stdlib.h>
#include <string.h>

/* Marks the reasons for the translators; the page translates them when drawn. */
#define N_(text) text

/* A record's reason points straight at one of these static arrays, so it is never freed and stays
   valid after the set has been released. */
static const char reason_type[] = N_("Assembly and other non-GameShark codes are not supported.");
static const char reason_activation[] = N_("Codes that need manual activation are not supported.");
static const char reason_not_code[] = N_("Has a line that is not a GameShark code.");
static const char reason_code_type[] =
    N_("Uses a code type that is not supported; only 30, 50, 80, D0-D3 and E0-E3 are.");
static const char reason_slide[] = N_("Has a 50 code that is not followed by a 30 or 80 code.");
static const char reason_ram[] = N_("Uses an address outside main RAM.");
static const char reason_odd[] = N_("Uses a 16-bit code at an odd address.");
static const char reason_kernel[] = N_("Changes the BIOS kernel, which cannot be changed safely.");
static const char reason_lines[] = N_("Has too many lines.");
static const char reason_options[] = N_("Has too many options.");
static const char reason_wildcard[] = N_("Has a value to choose but no Option or OptionRange.");
static const char reason_no_codes[] = N_("Has no codes.");
static const char reason_dangling[] = N_("Ends with a condition that has no code after it.");

/* Scratch data for the section being read. start_cheat zeroes it, so no reason, request or pending
   slide leaks from one cheat into the next. */
typedef struct parse_state {
    int has_current; /* the last record of the set is being filled */
    const char* type_reason;
    const char* activation_reason;
    const char* code_reason; /* each slot keeps the first text set into it */
    int ignore;
    /* Set when the latest Value line held a valid number. The number waits in requested until
       finish, because the Option or OptionRange lines that decide whether it is allowed may come
       later in the section. */
    int has_requested;
    int wildcard;
    /* Set by a 50 code until the next supported code takes it over; the three slide_ fields below
       have meaning only while this is set. */
    int slide_pending;
    uint32_t requested;
    uint16_t slide_value_step;
    uint8_t slide_count;
    uint8_t slide_address_step;
} parse_state;

/* Codes 9 to 13 run from tab to carriage return, so trimming a line also drops the CR of a CRLF
   ending. */
static int is_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

/* Returns -1 for anything that is not a hex digit. It knows nothing of smaller bases, so
   parse_number compares the result with its own base. */
static int hex_digit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? (unsigned char)(c - 'A' + 'a') : c; }

/* D0-D3 compare 16 bits and E0-E3 compare 8; the low digit picks the comparison in
   duskmere_cheat_apply. */
static int is_condition(uint8_t type) { return (type >= 0xD0 && type <= 0xD3) || (type >= 0xE0 && type <= 0xE3); }

/* Narrows the caller's view without touching the bytes. Text that is all white space ends with
   length 0, which callers test for. */
static void trim(const unsigned char** text, size_t* length) {
    while (*length > 0 && is_space((*text)[0])) {
        ++*text;
        --*length;
    }
    while (*length > 0 && is_space((*text)[*length - 1])) --*length;
}

/* The first problem wins, so the order in which checks call this decides which message the player
   sees. */
static void set_code_reason(parse_state* state, const char* reason) {
    if (!state->code_reason) state->code_reason = reason;
}

/* Copies at most `limit` bytes and a NUL into `out` (limit + 1 bytes). A cut
 * never splits a UTF-8 sequence, so the stored text stays valid UTF-8 when
 * the input was. */
static void copy_cut(char* out, const unsigned char* text, size_t length, size_t limit) {
    /* Example with limit 3 and the bytes 61 62 C3 A9 78: the byte at index 3 is a continuation
       byte, so keep drops to 2 and the result is "ab" instead of "ab" plus half a character. */
    size_t keep = length;
    if (length > limit) {
        keep = limit;
        while (keep > 0 && (text[keep] & 0xC0) == 0x80) --keep;
    }
    if (keep) memcpy(out, text, keep);
    out[keep] = '\0';
}

/* The text needs no NUL, and both must end together: "Option" does not match the keyword
   "OptionRange", nor the other way round. */
static int equals_ignoring_case(const unsigned char* text, size_t length, const char* keyword) {
    size_t i = 0;
    for (; i < length; ++i) {
        if (keyword[i] == '\0' || fold(text[i]) != fold((unsigned char)keyword[i])) return 0;
    }
    return keyword[i] == '\0';
}

/* Accepts decimal, 0x and 0b numbers with white space around them. Returns 0 for empty text, a
   stray character or a value above 32 bits, and then leaves *out untouched. */
static int parse_number(const unsigned char* text, size_t length, uint32_t* out) {
    unsigned base = 10;
    uint32_t value = 0;
    size_t i;
    trim(&text, &length);
    if (length == 0) return 0;
    if (length >= 3 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) {
        base = 2;
        text += 2;
        length -= 2;
    } else if (length >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
        length -= 2;
    }
    for (i = 0; i < length; ++i) {
        int digit = hex_digit(text[i]);
        if (digit < 0 || (unsigned)digit >= base) return 0;
        /* Tests before multiplying, as the product could wrap. For 4294967296 the value is
           429496729 when the digit 6 arrives, the limit is (4294967295 - 6) / 10 = 429496728, and
           the number is refused; ending in 5 it still fits. */
        if (value > (UINT32_MAX - (unsigned)digit) / base) return 0;
        value = value * base + (unsigned)digit;
    }
    *out = value;
    return 1;
}

/* Valid only while a record is open, since an empty set has no last element. Growing the array can
   move it, so fetch the pointer again after start_cheat instead of keeping it. */
static duskmere_cheat* current(duskmere_cheat_set* set) { return &set->cheats[set->count - 1]; }

/* Both ends of a range are allowed. A cheat with nothing to choose allows no value at all, so a
   Value line in such a cheat has no effect. */
static int chosen_value_allowed(const duskmere_cheat* cheat, uint32_t value) {
    size_t i;
    if (cheat->value_kind == DUSKMERE_CHEAT_VALUE_RANGE) return cheat->range_min <= value && value <= cheat->range_max;
    if (cheat->value_kind == DUSKMERE_CHEAT_VALUE_OPTIONS) {
        size_t n = cheat->option_count < DUSKMERE_CHEAT_MAX_OPTIONS ? cheat->option_count : DUSKMERE_CHEAT_MAX_OPTIONS;
        for (i = 0; i < n; ++i)
            if (cheat->options[i].value == value) return 1;
    }
    return 0;
}

/* Closes the open record, with end as the offset just past its section. Does nothing when no
   record is open, which is the case at the first header. */
static void finish(parse_state* state, duskmere_cheat_set* set, size_t end) {
    duskmere_cheat* cheat;
    if (!state->has_current) return;
    state->has_current = 0;
    /* Dropping the count is enough to discard an ignored cheat, because start_cheat zeroes the
       slot when it is used again. */
    if (state->ignore) {
        --set->count;
        return;
    }
    cheat = current(set);
    cheat->end = end;
    /* These two problems show only once the whole section is read: a 50 code may have been the
       last code, and the options may come after the code with the wildcard. */
    if (state->slide_pending) set_code_reason(state, reason_slide);
    if (state->wildcard && cheat->value_kind == DUSKMERE_CHEAT_VALUE_NONE) set_code_reason(state, reason_wildcard);
    /* The default is the range minimum or the first option. Reading options[0] is sound because
       the kind becomes OPTIONS only after an option has been stored. */
    if (cheat->value_kind == DUSKMERE_CHEAT_VALUE_RANGE)
        cheat->value = cheat->range_min;
    else if (cheat->value_kind == DUSKMERE_CHEAT_VALUE_OPTIONS)
        cheat->value = cheat->options[0].value;
    /* A requested value outside the choices is dropped quietly and the default stays; it does not
       make the cheat unusable. */
    if (state->has_requested && chosen_value_allowed(cheat, state->requested)) cheat->value = state->requested;
    /* A wrong Type outranks a wrong Activation, which outranks bad code lines: the lines of a
       cheat in another format would fail as well, and the format is the more useful message. The
       reason stays null for a usable cheat. */
    if (state->type_reason)
        cheat->reason = state->type_reason;
    else if (state->activation_reason)
        cheat->reason = state->activation_reason;
    else if (state->code_reason)
        cheat->reason = state->code_reason;
    else if (cheat->code_count == 0)
        cheat->reason = reason_no_codes;
    else if (is_condition(cheat->codes[cheat->code_count - 1].type))
        cheat->reason = reason_dangling;
}

/* Appends a zeroed record and resets the state. Returns 0 when the array cannot grow; the set then
   still holds its earlier records and the caller still has to free them. */
static int start_cheat(parse_state* state, duskmere_cheat_set* set, size_t start, const unsigned char* name,
                       size_t name_length) {
    duskmere_cheat* cheat;
    if (set->count == set->capacity) {
        size_t capacity = set->capacity ? set->capacity * 2 : 16;
        duskmere_cheat* grown;
        /* The first test catches the doubling wrapping round, the second a byte count that would
           not fit in size_t. */
        if (capacity < set->capacity || capacity > SIZE_MAX / sizeof *grown) return 0;
        /* The result goes into a separate pointer because a failed realloc leaves the old block
           allocated, and set->cheats must still point at it. */
        grown = (duskmere_cheat*)realloc(set->cheats, capacity * sizeof *grown);
        if (!grown) return 0;
        set->cheats = grown;
        set->capacity = capacity;
    }
    cheat = &set->cheats[set->count++];
    memset(cheat, 0, sizeof *cheat);
    memset(state, 0, sizeof *state);
    state->has_current = 1;
    cheat->start = start;
    copy_cut(cheat->name, name, name_length, DUSKMERE_CHEAT_NAME_SIZE - 1);
    return 1;
}

/* Splits at the last colon so that a name may contain colons: "Red: dark:5" gives the name "Red:
   dark" and the value 5. */
static void option_line(parse_state* state, duskmere_cheat* cheat, const unsigned char* value, size_t length) {
    size_t colon = length;
    uint32_t number;
    const unsigned char* name = value;
    size_t name_length;
    duskmere_cheat_option* option;
    while (colon > 0 && value[colon - 1] != ':') --colon;
    if (colon == 0 || !parse_number(value + colon, length - colon, &number)) {
        set_code_reason(state, reason_not_code);
        return;
    }
    if (cheat->option_count == DUSKMERE_CHEAT_MAX_OPTIONS) {
        set_code_reason(state, reason_options);
        return;
    }
    name_length = colon - 1;
    trim(&name, &name_length);
    option = &cheat->options[cheat->option_count++];
    copy_cut(option->name, name, name_length, DUSKMERE_CHEAT_OPTION_NAME_SIZE - 1);
    option->value = number;
    /* Options win over a range in either order: this replaces RANGE, while option_range_line sets
       its kind only when none is set yet. */
    cheat->value_kind = DUSKMERE_CHEAT_VALUE_OPTIONS;
}

static void option_range_line(parse_state* state, duskmere_cheat* cheat, const unsigned char* value, size_t length) {
    const unsigned char* colon = (const unsigned char*)memchr(value, ':', length);
    uint32_t low, high;
    size_t before;
    if (!colon) {
        set_code_reason(state, reason_not_code);
        return;
    }
    before = (size_t)(colon - value);
    /* Splitting at the first colon means "1:2:3" fails, as "2:3" is not a number. Equal bounds are
       fine and leave a single choice. */
    if (!parse_number(value, before, &low) || !parse_number(colon + 1, length - before - 1, &high) || high < low) {
        set_code_reason(state, reason_not_code);
        return;
    }
    cheat->range_min = low;
    cheat->range_max = high;
    if (cheat->value_kind == DUSKMERE_CHEAT_VALUE_NONE) cheat->value_kind = DUSKMERE_CHEAT_VALUE_RANGE;
}

/* Keys and keywords match in any letter case, and an unknown key is passed over without marking
   the cheat. A repeated Description, Value or Ignore replaces the earlier one, whereas a bad Type
   or Activation sticks. */
static void key_line(parse_state* state, duskmere_cheat* cheat, const unsigned char* key, size_t key_length,
                     const unsigned char* value, size_t length) {
    if (equals_ignoring_case(key, key_length, "Type")) {
        if (!equals_ignoring_case(value, length, "GameShark") && !state->type_reason) state->type_reason = reason_type;
    } else if (equals_ignoring_case(key, key_length, "Activation")) {
        if (!equals_ignoring_case(value, length, "EndFrame") && !equals_ignoring_case(value, length, "StartFrame") &&
            !state->activation_reason)
            state->activation_reason = reason_activation;
    } else if (equals_ignoring_case(key, key_length, "Description")) {
        copy_cut(cheat->description, value, length, DUSKMERE_CHEAT_DESCRIPTION_SIZE - 1);
    } else if (equals_ignoring_case(key, key_length, "Option")) {
        option_line(state, cheat, value, length);
    } else if (equals_ignoring_case(key, key_length, "OptionRange")) {
        option_range_line(state, cheat, value, length);
    } else if (equals_ignoring_case(key, key_length, "Value")) {
        /* A malformed later Value line also cancels an earlier good one, because the flag is
           overwritten with the failure. */
        state->has_requested = parse_number(value, length, &state->requested);
    } else if (equals_ignoring_case(key, key_length, "Ignore")) {
        state->ignore = equals_ignoring_case(value, length, "true");
    }
}

static int supported_type(unsigned type) {
    return type == 0x30 || type == 0x50 || type == 0x80 || is_condition((uint8_t)type);
}

/* `line` is trimmed and not empty. The checks run in a fixed order because
 * the cheat reports the first problem it meets. A pending slide is used up by
 * the code it precedes even when the address rules then refuse that code, so
 * a refused code never hands its slide on to an unrelated one. */
static void code_line(parse_state* state, duskmere_cheat* cheat, const unsigned char* line, size_t length) {
    size_t first = 0, i, value_start, value_length;
    uint32_t word = 0, value = 0, mask = 0, offset, last, width;
    unsigned type;
    duskmere_cheat_code code;

    while (first < length && !is_space(line[first])) ++first;
    if (first != 8) {
        set_code_reason(state, reason_not_code);
        return;
    }
    for (i = 0; i < 8; ++i) {
        int digit = hex_digit(line[i]);
        if (digit < 0) {
            set_code_reason(state, reason_not_code);
            return;
        }
        word = (word << 4) | (uint32_t)digit;
    }
    value_start = first;
    while (value_start < length && is_space(line[value_start])) ++value_start;
    value_length = length - value_start;
    /* Eight digits is the most that fits the 32-bit value and mask built below. */
    if (value_length < 1 || value_length > 8) {
        set_code_reason(state, reason_not_code);
        return;
    }
    for (i = value_start; i < length; ++i) {
        /* A wildcard digit counts as 0 in the value and F in the mask: "12?4" gives value 0x1204
           and mask 0x00F0. */
        int digit = line[i] == '?' ? 0 : hex_digit(line[i]);
        if (digit < 0) {
            set_code_reason(state, reason_not_code);
            return;
        }
        value = (value << 4) | (uint32_t)digit;
        mask = (mask << 4) | (line[i] == '?' ? 0xFu : 0u);
    }
    type = word >> 24;
    offset = word & 0xFFFFFFu;
    if (!supported_type(type)) {
        set_code_reason(state, reason_code_type);
        return;
    }
    /* Tested after the type, so an unsupported code with a longer value is reported for its type
       and not as a malformed line. */
    if (value_length > 4) {
        set_code_reason(state, reason_not_code);
        return;
    }
    if (state->slide_pending && type != 0x30 && type != 0x80) {
        state->slide_pending = 0;
        set_code_reason(state, reason_slide);
        return;
    }
    if (type == 0x50) {
        /* A 50 code packs its count and address step into the low 16 bits. 50000402 0001 means 4
           writes, 2 bytes apart, with the value rising by 1 each time. */
        uint32_t count = (offset >> 8) & 0xFFu;
        if ((offset >> 16) != 0 || count == 0 || mask != 0) {
            set_code_reason(state, reason_not_code);
            return;
        }
        state->slide_pending = 1;
        state->slide_count = (uint8_t)count;
        state->slide_address_step = (uint8_t)(offset & 0xFFu);
        state->slide_value_step = (uint16_t)value;
        return;
    }
    /* Width in bytes: 30 and E0-E3 work on one, 80 and D0-D3 on two. Leading zeros are accepted,
       so 0063 is fine for a 30 code but 0163 is not. */
    width = (type == 0x30 || type >= 0xE0) ? 1u : 2u;
    if (value > (width == 1 ? 0xFFu : 0xFFFFu) || mask > (width == 1 ? 0xFFu : 0xFFFFu)) {
        set_code_reason(state, reason_not_code);
        return;
    }

    memset(&code, 0, sizeof code);
    code.address = DUSKMERE_CHEAT_RAM_BASE + offset;
    code.value = (uint16_t)value;
    code.mask = (uint16_t)mask;
    /* The shift is the position of the lowest wildcard digit, 4 for mask 0x00F0. The mask is built
       from whole hex digits, so steps of 4 bits always land on it, and a mask that is not zero
       ends the loop. */
    if (mask) {
        while (!((mask >> code.shift) & 1u)) code.shift = (uint8_t)(code.shift + 4);
        state->wildcard = 1;
    }
    code.type = (uint8_t)type;
    if (state->slide_pending) {
        state->slide_pending = 0;
        code.count = state->slide_count;
        code.address_step = state->slide_address_step;
        code.value_step = state->slide_value_step;
    }

    /* The range check has to cover the final write of a slide. With 4 writes 2 bytes apart from
       offset 0x10000, the last is at 0x10006 and needs RAM up to 0x10008. */
    last = code.count >= 1 ? offset + (uint32_t)(code.count - 1) * code.address_step : offset;
    if (last + width > DUSKMERE_CHEAT_RAM_SIZE) {
        set_code_reason(state, reason_ram);
        return;
    }
    /* The step matters only from the second write on, so an odd step is accepted when the count is
       1. */
    if (width == 2 && ((offset & 1u) || (code.count >= 2 && (code.address_step & 1u)))) {
        set_code_reason(state, reason_odd);
        return;
    }
    /* Only writes are refused here; a condition may read the kernel area. Steps are never
       negative, so the first offset is also the lowest. */
    if ((type == 0x30 || type == 0x80) && offset < DUSKMERE_CHEAT_KERNEL_SIZE) {
        set_code_reason(state, reason_kernel);
        return;
    }
    if (cheat->code_count == DUSKMERE_CHEAT_MAX_CODES) {
        set_code_reason(state, reason_lines);
        return;
    }
    cheat->codes[cheat->code_count++] = code;
}

static int is_key_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/* Returns 1 when `line` (trimmed, not empty) was a key line and has been handled. */
static int try_key_line(parse_state* state, duskmere_cheat* cheat, const unsigned char* line, size_t length) {
    const unsigned char* equals = (const unsigned char*)memchr(line, '=', length);
    const unsigned char* value;
    size_t key_length, value_length, i;
    if (!equals) return 0;
    key_length = (size_t)(equals - line);
    while (key_length > 0 && is_space(line[key_length - 1])) --key_length;
    if (key_length == 0) return 0;
    for (i = 0; i < key_length; ++i)
        if (!is_key_char(line[i])) return 0;
    value = equals + 1;
    value_length = length - (size_t)(value - line);
    trim(&value, &value_length);
    key_line(state, cheat, line, key_length, value, value_length);
    return 1;
}

/* The minimum of two characters also keeps the parser's line_length - 2 from wrapping; "[]" gives
   a cheat with an empty name. */
static int is_header(const unsigned char* line, size_t length) {
    return length >= 2 && line[0] == '[' && line[length - 1] == ']';
}

/* Offsets still count from the start of the text, so a section right after the mark starts at 3. */
static size_t after_byte_order_mark(const unsigned char* bytes, size_t length) {
    return length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
}

/* Reads the next line from *position that is not blank once trimmed. Stores
 * where the line begins in the text (before its leading white space) and the
 * trimmed line; returns 0 at the end of the text. */
static int next_line(const unsigned char* bytes, size_t length, size_t* position, size_t* line_start,
                     const unsigned char** line, size_t* line_length) {
    /* The position moves past the newline before the line is judged, so blank lines cannot stall
       the loop. A last line without a newline ends at length. */
    while (*position < length) {
        const unsigned char* newline = (const unsigned char*)memchr(bytes + *position, '\n', length - *position);
        size_t line_end = newline ? (size_t)(newline - bytes) : length;
        *line_start = *position;
        *line = bytes + *position;
        *line_length = line_end - *position;
        *position = newline ? line_end + 1 : length;
        trim(line, line_length);
        if (*line_length) return 1;
    }
    return 0;
}

/* Appends to the set without clearing it, so the caller must pass an initialised one; a zeroed set
   is a valid start. Returns 0 only when the array cannot grow, leaving the records read so far for
   the caller to free. */
int duskmere_cheats_parse(const char* text, size_t length, duskmere_cheat_set* set) {
    const unsigned char* bytes = (const unsigned char*)text;
    parse_state state;
    size_t position = after_byte_order_mark(bytes, length);
    size_t line_start;
    const unsigned char* line;
    size_t line_length;
    memset(&state, 0, sizeof state);

    while (next_line(bytes, length, &position, &line_start, &line, &line_length)) {
        /* Headers are tested first, so "[a=b]" opens a cheat and is not taken for a key line.
           Blank and comment lines before a header belong to the section above, which ends where
           the header's line begins. */
        if (is_header(line, line_length)) {
            finish(&state, set, line_start);
            if (!start_cheat(&state, set, line_start, line + 1, line_length - 2)) return 0;
            continue;
        }
        /* Text before the first header belongs to no cheat and is skipped. */
        if (!state.has_current) continue;
        if (line[0] == '#' || line[0] == ';') continue;
        if (try_key_line(&state, current(set), line, line_length)) continue;
        code_line(&state, current(set), line, line_length);
    }
    finish(&state, set, length);
    return 1;
}

/* Finds the first section at or after from, using the same line and header rules as the parser.
   Passing the returned end as the next from walks all sections in turn without building records.
   It does not look at keys, so it also reports sections marked Ignore. When there is none it
   returns 0 and leaves start and end untouched. */
int duskmere_cheats_section(const char* text, size_t length, size_t from, size_t* start, size_t* end) {
    const unsigned char* bytes = (const unsigned char*)text;
    size_t position = from ? from : after_byte_order_mark(bytes, length);
    size_t line_start;
    const unsigned char* line;
    size_t line_length;
    int found = 0;
    while (next_line(bytes, length, &position, &line_start, &line, &line_length)) {
        if (!is_header(line, line_length)) continue;
        if (found) {
            *end = line_start;
            return 1;
        }
        found = 1;
        *start = line_start;
    }
    if (found) *end = length;
    return found;
}

/* Frees the array but not the set itself, and leaves the set empty, so it can be freed again or
   filled anew. */
void duskmere_cheats_free(duskmere_cheat_set* set) {
    if (!set) return;
    free(set->cheats);
    set->cheats = NULL;
    set->count = 0;
    set->capacity = 0;
}

/* Runs the codes once, in order. It does not look at the cheat's reason, so leaving out an
   unusable cheat is up to the caller. */
void duskmere_cheat_apply(const duskmere_cheat* cheat, const duskmere_cheat_memory* memory) {
    /* A record that did not come from the parser may claim more codes than it holds. */
    size_t count = cheat->code_count < DUSKMERE_CHEAT_MAX_CODES ? cheat->code_count : DUSKMERE_CHEAT_MAX_CODES;
    size_t i = 0;
    while (i < count) {
        const duskmere_cheat_code* code = &cheat->codes[i];
        /* Wildcard digits take the chosen value and the rest stay fixed. For 12?4 with the choice
           5, 5 << 4 is 0x50, and 0x1204 with that under mask 0x00F0 gives 0x1254. Choice bits that
           fall outside the mask are dropped. */
        uint32_t v = code->value;
        if (code->mask)
            v = ((uint32_t)code->mask & (cheat->value << code->shift)) |
                ((uint32_t)code->value & ~(uint32_t)code->mask);
        v &= 0xFFFFu;
        if (is_condition(code->type)) {
            uint32_t m = code->type >= 0xE0 ? memory->read8(code->address) : memory->read16(code->address);
            int holds;
            switch (code->type & 0x0F) {
            case 0:
                holds = m == v;
                break;
            case 1:
                holds = m != v;
                break;
            case 2:
                holds = m < v;
                break;
            default:
                holds = m > v;
                break;
            }
            /* A false condition skips one code; a slide was merged into its
             * code at parse time, so it is skipped whole. */
            i += holds ? 1 : 2;
            continue;
        }
        {
            /* A count of 0 means the code had no slide and is written once. */
            unsigned n = code->count ? code->count : 1u;
            unsigned k;
            for (k = 0; k < n; ++k) {
                uint32_t address = code->address + k * (uint32_t)code->address_step;
                /* The value wraps at 16 bits, and a 30 code keeps only the low byte. 50000402 0001
                   before 80010000 0005 writes 5, 6, 7 and 8 at offsets 0x10000, 0x10002, 0x10004
                   and 0x10006. */
                uint16_t value = (uint16_t)(v + k * (uint32_t)code->value_step);
                /* Only 30 and 80 reach here from the parser; anything else is
                 * left alone rather than guessed at. */
                if (code->type == 0x30)
                    memory->write8(address, (uint8_t)value);
                else if (code->type == 0x80)
                    memory->write16(address, value);
            }
        }
        ++i;
    }
}

/* Gives callers the same test finish applies to a Value line, so a choice accepted here is also
   kept when it is read back from the text. */
int duskmere_cheat_choice_valid(const duskmere_cheat* cheat, uint32_t value) {
    return chosen_value_allowed(cheat, value);
}

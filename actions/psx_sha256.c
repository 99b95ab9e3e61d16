/*
 * Computes SHA-256 over input that arrives in pieces of whatever size. A context goes through
 * init, then updates, then final; update holds back an incomplete block in the context's buffer
 * and passes full blocks on, and final pads what is left and writes the digest. All compression
 * goes through psx_sha256_blocks, which picks the hardware or the portable routine; both take and
 * leave the state as the same eight words, so callers can't tell them apart. Apart from the
 * context, the only thing that changes between calls is the cached answer about the processor.
 */
#include "psx_sha256.h"

#include <string.h>

/* x86-64 processors with the SHA extensions get the compression function in
 * hardware, chosen at run time; everything else, and builds that define
 * PSX_SHA256_PORTABLE, use the portable C below. */
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(PSX_SHA256_PORTABLE)
#define PSX_SHA256_X86_SHA 1
#include <cpuid.h>
#include <immintrin.h>
#include <stdatomic.h>
#endif

/* One constant for each of the 64 rounds, in round order. The x86 code loads them four at a time
   starting at 4 * g, so the order and the packing matter to both routines. */
static const uint32_t psx_sha256_k[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
    0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
    0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
    0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
    0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
    0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
    0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u,
};

/* Needs an unsigned 32-bit x and n from 1 to 31, since a shift by 32 is undefined. x is evaluated
   twice, so it must have no side effects. */
#define PSX_ROTR(x, n) (((x) >> (n)) | ((x) << (32 - (n))))
/* Ch and Maj in the forms with one operation less on the critical path. */
#define PSX_CH(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
/* Where x and y agree the bit is theirs; where they differ, z casts the deciding vote. */
#define PSX_MAJ(x, y, z) (((x) & (y)) ^ ((z) & ((x) ^ (y))))
#define PSX_BSIG0(x) (PSX_ROTR(x, 2) ^ PSX_ROTR(x, 13) ^ PSX_ROTR(x, 22))
#define PSX_BSIG1(x) (PSX_ROTR(x, 6) ^ PSX_ROTR(x, 11) ^ PSX_ROTR(x, 25))
#define PSX_SSIG0(x) (PSX_ROTR(x, 7) ^ PSX_ROTR(x, 18) ^ ((x) >> 3))
#define PSX_SSIG1(x) (PSX_ROTR(x, 17) ^ PSX_ROTR(x, 19) ^ ((x) >> 10))

/* The casts come before the shifts because a byte would otherwise promote to signed int, and 0x80
   << 24 does not fit there. Reading byte by byte works at any alignment and on either byte order. */
static uint32_t psx_load_be32(const unsigned char* p) {
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | (uint32_t)p[3];
}

static void psx_store_be32(unsigned char* p, uint32_t v) {
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

/* The schedule is kept as a rolling window of 16 words, which keeps it in
 * registers and the cache line it starts in; the rounds are unrolled by
 * eight so that the working variables rotate by renaming, not by moves. */
#define PSX_ROUND(a, b, c, d, e, f, g, h, i, wi)                                                                       \
    do {                                                                                                               \
        uint32_t t1_ = (h) + PSX_BSIG1(e) + PSX_CH(e, f, g) + psx_sha256_k[i] + (wi);                                  \
        uint32_t t2_ = PSX_BSIG0(a) + PSX_MAJ(a, b, c);                                                                \
        (d) += t1_;                                                                                                    \
        (h) = t1_ + t2_;                                                                                               \
    } while (0)

/* The mask maps round i to one of 16 slots, so slot i still holds the word of round i - 16 until
   PSX_NEXT replaces it. */
#define PSX_W(i) (w[(i)&15])
/* For i = 16 this adds terms from slots 14, 9 and 1 to slot 0, which still holds word 0. It
   changes the window, so PSX_ROUND must use its wi argument exactly once, as it does. */
#define PSX_NEXT(i) (PSX_W(i) += PSX_SSIG1(PSX_W((i)-2)) + PSX_W((i)-7) + PSX_SSIG0(PSX_W((i)-15)))

/* Zero blocks leave the state untouched. data needs no alignment, but must hold blocks * 64 bytes. */
static void psx_sha256_blocks_portable(uint32_t state[8], const unsigned char* data, size_t blocks) {
    while (blocks-- > 0) {
        uint32_t w[16];
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        int i;

        for (i = 0; i < 16; i += 8) {
            w[i + 0] = psx_load_be32(data + 4 * (i + 0));
            w[i + 1] = psx_load_be32(data + 4 * (i + 1));
            w[i + 2] = psx_load_be32(data + 4 * (i + 2));
            w[i + 3] = psx_load_be32(data + 4 * (i + 3));
            w[i + 4] = psx_load_be32(data + 4 * (i + 4));
            w[i + 5] = psx_load_be32(data + 4 * (i + 5));
            w[i + 6] = psx_load_be32(data + 4 * (i + 6));
            w[i + 7] = psx_load_be32(data + 4 * (i + 7));
            /* A round writes only d and h. The next one shifts the argument names by one place, so
               the h just written takes the role of a; after eight rounds each name is back in its
               own role and the loop can repeat. */
            PSX_ROUND(a, b, c, d, e, f, g, h, i + 0, w[i + 0]);
            PSX_ROUND(h, a, b, c, d, e, f, g, i + 1, w[i + 1]);
            PSX_ROUND(g, h, a, b, c, d, e, f, i + 2, w[i + 2]);
            PSX_ROUND(f, g, h, a, b, c, d, e, i + 3, w[i + 3]);
            PSX_ROUND(e, f, g, h, a, b, c, d, i + 4, w[i + 4]);
            PSX_ROUND(d, e, f, g, h, a, b, c, i + 5, w[i + 5]);
            PSX_ROUND(c, d, e, f, g, h, a, b, i + 6, w[i + 6]);
            PSX_ROUND(b, c, d, e, f, g, h, a, i + 7, w[i + 7]);
        }
        /* The rounds must run in order: round 18, for example, needs the word round 16 has just
           stored in slot 0. */
        for (i = 16; i < 64; i += 8) {
            PSX_ROUND(a, b, c, d, e, f, g, h, i + 0, PSX_NEXT(i + 0));
            PSX_ROUND(h, a, b, c, d, e, f, g, i + 1, PSX_NEXT(i + 1));
            PSX_ROUND(g, h, a, b, c, d, e, f, i + 2, PSX_NEXT(i + 2));
            PSX_ROUND(f, g, h, a, b, c, d, e, i + 3, PSX_NEXT(i + 3));
            PSX_ROUND(e, f, g, h, a, b, c, d, i + 4, PSX_NEXT(i + 4));
            PSX_ROUND(d, e, f, g, h, a, b, c, i + 5, PSX_NEXT(i + 5));
            PSX_ROUND(c, d, e, f, g, h, a, b, i + 6, PSX_NEXT(i + 6));
            PSX_ROUND(b, c, d, e, f, g, h, a, i + 7, PSX_NEXT(i + 7));
        }

        /* The working variables are added to the state from before the block, and the sum is the
           starting state of the next block. */
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
        data += PSX_SHA256_BLOCK_SIZE;
    }
}

#ifdef PSX_SHA256_X86_SHA

/* Each group is four rounds: the message words of the group plus their
 * constants, two rnds2 of two rounds each, and the schedule of the words
 * that later groups need. */
#define PSX_X86_ROUNDS(m, g)                                                                                           \
    msg = _mm_add_epi32((m), _mm_loadu_si128((const __m128i*)&psx_sha256_k[4 * (g)]));                                 \
    state1 = _mm_sha256rnds2_epu32(state1, state0, msg)
/* rnds2 reads just the two low words of msg, so the shuffle brings words 2 and 3 down. It relies
   on the msg left by PSX_X86_ROUNDS, which PSX_X86_SCHEDULE does not touch. The two rnds2 swap the
   roles of state0 and state1 twice, so state0 is ABEF again after each group. */
#define PSX_X86_ROUNDS_HIGH()                                                                                          \
    msg = _mm_shuffle_epi32(msg, 0x0E);                                                                                \
    state0 = _mm_sha256rnds2_epu32(state0, state1, msg)
/* next must already have been through sha256msg1. To make words 16 to 19, cur holds 12 to 15 and
   prev 8 to 11; the alignr picks words 9 to 12, the term seven back, and msg2 adds the last term
   from cur. */
#define PSX_X86_SCHEDULE(next, cur, prev)                                                                              \
    tmp = _mm_alignr_epi8((cur), (prev), 4);                                                                           \
    (next) = _mm_add_epi32((next), tmp);                                                                               \
    (next) = _mm_sha256msg2_epu32((next), (cur))

/* The attribute permits these instructions in this function alone, whatever the build flags. It
   may run only after psx_sha256_x86_available has said yes, or the processor faults on an unknown
   instruction. */
__attribute__((target("sha,sse4.1,ssse3"))) static void
psx_sha256_blocks_x86(uint32_t state[8], const unsigned char* data, size_t blocks) {
    /* Reverses the bytes within each 32-bit word, since the message is big-endian and the lanes
       are little-endian. */
    const __m128i byteswap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    __m128i state0, state1, msg, tmp, m0, m1, m2, m3, abef, cdgh;

    /* The instructions want the state as ABEF and CDGH. */
    tmp = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)&state[0]), 0xB1);
    state1 = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)&state[4]), 0x1B);
    /* From the lowest lane up, tmp is B A D C and state1 is H G F E. The alignr joins F E with B
       A, and the blend below joins H G with D C. */
    state0 = _mm_alignr_epi8(tmp, state1, 8);
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);

    while (blocks-- > 0) {
        abef = state0;
        cdgh = state1;

        m0 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 0)), byteswap);
        PSX_X86_ROUNDS(m0, 0);
        PSX_X86_ROUNDS_HIGH();

        m1 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 16)), byteswap);
        PSX_X86_ROUNDS(m1, 1);
        PSX_X86_ROUNDS_HIGH();
        /* Starts words 16 to 19 from words 0 to 4, so it has to wait until m1 is loaded and the
           rounds have used m0. */
        m0 = _mm_sha256msg1_epu32(m0, m1);

        m2 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 32)), byteswap);
        PSX_X86_ROUNDS(m2, 2);
        PSX_X86_ROUNDS_HIGH();
        m1 = _mm_sha256msg1_epu32(m1, m2);

        m3 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 48)), byteswap);
        PSX_X86_ROUNDS(m3, 3);
        /* Has to come before the msg1 on m2 below, because it needs words 8 to 11 unchanged. */
        PSX_X86_SCHEDULE(m0, m3, m2);
        PSX_X86_ROUNDS_HIGH();
        m2 = _mm_sha256msg1_epu32(m2, m3);

        PSX_X86_ROUNDS(m0, 4);
        PSX_X86_SCHEDULE(m1, m0, m3);
        PSX_X86_ROUNDS_HIGH();
        m3 = _mm_sha256msg1_epu32(m3, m0);

        PSX_X86_ROUNDS(m1, 5);
        PSX_X86_SCHEDULE(m2, m1, m0);
        PSX_X86_ROUNDS_HIGH();
        m0 = _mm_sha256msg1_epu32(m0, m1);

        PSX_X86_ROUNDS(m2, 6);
        PSX_X86_SCHEDULE(m3, m2, m1);
        PSX_X86_ROUNDS_HIGH();
        m1 = _mm_sha256msg1_epu32(m1, m2);

        PSX_X86_ROUNDS(m3, 7);
        PSX_X86_SCHEDULE(m0, m3, m2);
        PSX_X86_ROUNDS_HIGH();
        m2 = _mm_sha256msg1_epu32(m2, m3);

        PSX_X86_ROUNDS(m0, 8);
        PSX_X86_SCHEDULE(m1, m0, m3);
        PSX_X86_ROUNDS_HIGH();
        m3 = _mm_sha256msg1_epu32(m3, m0);

        PSX_X86_ROUNDS(m1, 9);
        PSX_X86_SCHEDULE(m2, m1, m0);
        PSX_X86_ROUNDS_HIGH();
        m0 = _mm_sha256msg1_epu32(m0, m1);

        PSX_X86_ROUNDS(m2, 10);
        PSX_X86_SCHEDULE(m3, m2, m1);
        PSX_X86_ROUNDS_HIGH();
        m1 = _mm_sha256msg1_epu32(m1, m2);

        PSX_X86_ROUNDS(m3, 11);
        PSX_X86_SCHEDULE(m0, m3, m2);
        PSX_X86_ROUNDS_HIGH();
        m2 = _mm_sha256msg1_epu32(m2, m3);

        PSX_X86_ROUNDS(m0, 12);
        PSX_X86_SCHEDULE(m1, m0, m3);
        PSX_X86_ROUNDS_HIGH();
        m3 = _mm_sha256msg1_epu32(m3, m0);

        PSX_X86_ROUNDS(m1, 13);
        PSX_X86_SCHEDULE(m2, m1, m0);
        PSX_X86_ROUNDS_HIGH();

        /* From group 13 on no msg1 follows, as it would only begin words past 63. */
        PSX_X86_ROUNDS(m2, 14);
        PSX_X86_SCHEDULE(m3, m2, m1);
        PSX_X86_ROUNDS_HIGH();

        PSX_X86_ROUNDS(m3, 15);
        PSX_X86_ROUNDS_HIGH();

        state0 = _mm_add_epi32(state0, abef);
        state1 = _mm_add_epi32(state1, cdgh);
        data += PSX_SHA256_BLOCK_SIZE;
    }

    /* Undoes the lane order: tmp becomes A B E F and state1 G H C D, from which the blend takes A
       B C D and the alignr E F G H. */
    tmp = _mm_shuffle_epi32(state0, 0x1B);
    state1 = _mm_shuffle_epi32(state1, 0xB1);
    state0 = _mm_blend_epi16(tmp, state1, 0xF0);
    state1 = _mm_alignr_epi8(state1, tmp, 8);
    _mm_storeu_si128((__m128i*)&state[0], state0);
    _mm_storeu_si128((__m128i*)&state[4], state1);
}

/* 0 not known yet, 1 portable, 2 SHA extensions. Relaxed is enough: every
 * thread computes the same answer. */
static atomic_int psx_sha256_x86_support;

static int psx_sha256_x86_available(void) {
    int known = atomic_load_explicit(&psx_sha256_x86_support, memory_order_relaxed);
    if (known == 0) {
        unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
        /* The cpuid helpers return 0 when the processor lacks the leaf, so the && keeps the
           feature bits from being read then. SSSE3 and SSE4.1 are checked too because the x86
           routine uses their shuffles and blends. */
        int sse = __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_SSSE3) && (ecx & bit_SSE4_1);
        int sha = __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_SHA);
        known = sse && sha ? 2 : 1;
        atomic_store_explicit(&psx_sha256_x86_support, known, memory_order_relaxed);
    }
    return known == 2;
}

#endif /* PSX_SHA256_X86_SHA */

static void psx_sha256_blocks(uint32_t state[8], const unsigned char* data, size_t blocks) {
#ifdef PSX_SHA256_X86_SHA
    if (psx_sha256_x86_available()) {
        psx_sha256_blocks_x86(state, data, blocks);
        return;
    }
#endif
    psx_sha256_blocks_portable(state, data, blocks);
}

void psx_sha256_init(psx_sha256_ctx* ctx) {
    static const uint32_t initial[8] = {
        0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au, 0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u,
    };
    /* The buffer stays unset, as only its first buffered bytes are ever read. */
    memcpy(ctx->state, initial, sizeof initial);
    ctx->length = 0;
    ctx->buffered = 0;
}

void psx_sha256_update(psx_sha256_ctx* ctx, const void* data, size_t count) {
    const unsigned char* in = (const unsigned char*)data;

    if (count == 0) {
        return; /* also keeps memcpy away from a NULL pointer */
    }
    ctx->length += (uint64_t)count;

    if (ctx->buffered != 0) {
        /* With 50 bytes buffered and 100 more coming, 14 complete the block, 64 are hashed
           straight from the input and 22 end up in the buffer. */
        size_t take = PSX_SHA256_BLOCK_SIZE - ctx->buffered;
        if (take > count) {
            take = count;
        }
        memcpy(ctx->buffer + ctx->buffered, in, take);
        ctx->buffered += take;
        in += take;
        count -= take;
        /* Returning here matters: going on with count at 0 would set buffered to 0 and lose the
           bytes just stored. */
        if (ctx->buffered < PSX_SHA256_BLOCK_SIZE) {
            return;
        }
        /* A full block is hashed at once, so buffered stays below 64 between calls, which final
           depends on. */
        psx_sha256_blocks(ctx->state, ctx->buffer, 1);
        ctx->buffered = 0;
    }

    if (count >= PSX_SHA256_BLOCK_SIZE) {
        size_t blocks = count / PSX_SHA256_BLOCK_SIZE;
        psx_sha256_blocks(ctx->state, in, blocks);
        in += blocks * PSX_SHA256_BLOCK_SIZE;
        count -= blocks * PSX_SHA256_BLOCK_SIZE;
    }

    if (count != 0) {
        /* The buffer is empty by now, so the rest, at most 63 bytes, goes to its start. */
        memcpy(ctx->buffer, in, count);
    }
    ctx->buffered = count;
}

void psx_sha256_final(psx_sha256_ctx* ctx, unsigned char out[PSX_SHA256_DIGEST_SIZE]) {
    unsigned char tail[2 * PSX_SHA256_BLOCK_SIZE];
    size_t used = ctx->buffered;
    /* Padding needs at least 9 bytes: the 0x80 marker and the 8-byte length. With 55 bytes used it
       just fits one block with no zeros; with 56 it takes two blocks and 63 zeros. */
    size_t total = used < 56 ? PSX_SHA256_BLOCK_SIZE : 2 * PSX_SHA256_BLOCK_SIZE;
    uint64_t bits = ctx->length << 3;
    int i;

    memcpy(tail, ctx->buffer, used);
    tail[used] = 0x80;
    memset(tail + used + 1, 0, total - used - 1 - 8);
    for (i = 0; i < 8; ++i) {
        /* Writes the bit count big-endian into the last eight bytes. A 3-byte message has 24 bits,
           so its final byte is 0x18 and the seven before it are 0. */
        tail[total - 1 - (size_t)i] = (unsigned char)(bits >> (8 * i));
    }
    psx_sha256_blocks(ctx->state, tail, total / PSX_SHA256_BLOCK_SIZE);

    for (i = 0; i < 8; ++i) {
        psx_store_be32(out + 4 * i, ctx->state[i]);
    }
}

/* The digest is written after the input has been read in full, so out may overlap data. */
void psx_sha256_compute(const void* data, size_t count, unsigned char out[PSX_SHA256_DIGEST_SIZE]) {
    psx_sha256_ctx ctx;
    psx_sha256_init(&ctx);
    psx_sha256_update(&ctx, data, count);
    psx_sha256_final(&ctx, out);
}

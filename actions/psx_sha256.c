#include "psx_sha256.h"

#include <string.h>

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

#define PSX_ROTR(x, n) (((x) >> (n)) | ((x) << (32 - (n))))
#define PSX_CH(x, y, z) (((x) & (y)) ^ (~(x) & (z)))
#define PSX_MAJ(x, y, z) (((x) & (y)) | ((z) & ((x) | (y))))
#define PSX_BSIG0(x) (PSX_ROTR(x, 2) ^ PSX_ROTR(x, 13) ^ PSX_ROTR(x, 22))
#define PSX_BSIG1(x) (PSX_ROTR(x, 6) ^ PSX_ROTR(x, 11) ^ PSX_ROTR(x, 25))
#define PSX_SSIG0(x) (PSX_ROTR(x, 7) ^ PSX_ROTR(x, 18) ^ ((x) >> 3))
#define PSX_SSIG1(x) (PSX_ROTR(x, 17) ^ PSX_ROTR(x, 19) ^ ((x) >> 10))

static uint32_t psx_load_be32(const unsigned char *p)
{
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | (uint32_t)p[3];
}

static void psx_store_be32(unsigned char *p, uint32_t v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

/* The schedule is kept as a rolling window of 16 words, which keeps it in
 * registers and the cache line it starts in; the rounds are unrolled by
 * eight so that the working variables rotate by renaming, not by moves. */
#define PSX_ROUND(a, b, c, d, e, f, g, h, i, wi)                                   \
    do {                                                                           \
        uint32_t t1_ = (h) + PSX_BSIG1(e) + PSX_CH(e, f, g) + psx_sha256_k[i] + (wi); \
        uint32_t t2_ = PSX_BSIG0(a) + PSX_MAJ(a, b, c);                            \
        (d) += t1_;                                                                \
        (h) = t1_ + t2_;                                                           \
    } while (0)

#define PSX_W(i) (w[(i) & 15])
#define PSX_NEXT(i) (PSX_W(i) += PSX_SSIG1(PSX_W((i) - 2)) + PSX_W((i) - 7) + PSX_SSIG0(PSX_W((i) - 15)))

static void psx_sha256_blocks(uint32_t state[8], const unsigned char *data, size_t blocks)
{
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
            PSX_ROUND(a, b, c, d, e, f, g, h, i + 0, w[i + 0]);
            PSX_ROUND(h, a, b, c, d, e, f, g, i + 1, w[i + 1]);
            PSX_ROUND(g, h, a, b, c, d, e, f, i + 2, w[i + 2]);
            PSX_ROUND(f, g, h, a, b, c, d, e, i + 3, w[i + 3]);
            PSX_ROUND(e, f, g, h, a, b, c, d, i + 4, w[i + 4]);
            PSX_ROUND(d, e, f, g, h, a, b, c, i + 5, w[i + 5]);
            PSX_ROUND(c, d, e, f, g, h, a, b, i + 6, w[i + 6]);
            PSX_ROUND(b, c, d, e, f, g, h, a, i + 7, w[i + 7]);
        }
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

void psx_sha256_init(psx_sha256_ctx *ctx)
{
    static const uint32_t initial[8] = {
        0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
        0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u,
    };
    memcpy(ctx->state, initial, sizeof initial);
    ctx->length = 0;
    ctx->buffered = 0;
}

void psx_sha256_update(psx_sha256_ctx *ctx, const void *data, size_t count)
{
    const unsigned char *in = (const unsigned char *)data;

    if (count == 0) {
        return; /* also keeps memcpy away from a NULL pointer */
    }
    ctx->length += (uint64_t)count;

    if (ctx->buffered != 0) {
        size_t take = PSX_SHA256_BLOCK_SIZE - ctx->buffered;
        if (take > count) {
            take = count;
        }
        memcpy(ctx->buffer + ctx->buffered, in, take);
        ctx->buffered += take;
        in += take;
        count -= take;
        if (ctx->buffered < PSX_SHA256_BLOCK_SIZE) {
            return;
        }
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
        memcpy(ctx->buffer, in, count);
    }
    ctx->buffered = count;
}

void psx_sha256_final(psx_sha256_ctx *ctx, unsigned char out[PSX_SHA256_DIGEST_SIZE])
{
    unsigned char tail[2 * PSX_SHA256_BLOCK_SIZE];
    size_t used = ctx->buffered;
    size_t total = used < 56 ? PSX_SHA256_BLOCK_SIZE : 2 * PSX_SHA256_BLOCK_SIZE;
    uint64_t bits = ctx->length << 3;
    int i;

    memcpy(tail, ctx->buffer, used);
    tail[used] = 0x80;
    memset(tail + used + 1, 0, total - used - 1 - 8);
    for (i = 0; i < 8; ++i) {
        tail[total - 1 - (size_t)i] = (unsigned char)(bits >> (8 * i));
    }
    psx_sha256_blocks(ctx->state, tail, total / PSX_SHA256_BLOCK_SIZE);

    for (i = 0; i < 8; ++i) {
        psx_store_be32(out + 4 * i, ctx->state[i]);
    }
}

void psx_sha256_compute(const void *data, size_t count, unsigned char out[PSX_SHA256_DIGEST_SIZE])
{
    psx_sha256_ctx ctx;
    psx_sha256_init(&ctx);
    psx_sha256_update(&ctx, data, count);
    psx_sha256_final(&ctx, out);
}

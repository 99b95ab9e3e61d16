#ifndef PSX_SHA256_H
#define PSX_SHA256_H
/*
 * SHA-256 (FIPS 180-4) with a streaming interface.
 *
 * Plain C11, no allocation, no global state: every call works only on the
 * context it is given, so separate contexts may be used from separate
 * threads. Message length is limited to 2^64 - 1 bits, as in the standard.
 */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PSX_SHA256_DIGEST_SIZE 32
#define PSX_SHA256_BLOCK_SIZE 64

typedef struct psx_sha256_ctx {
    uint32_t state[8]; /* H0..H7 */
    uint64_t length;   /* message bytes fed so far */
    unsigned char buffer[PSX_SHA256_BLOCK_SIZE];
    size_t buffered; /* 0..63 between calls */
} psx_sha256_ctx;

void psx_sha256_init(psx_sha256_ctx* ctx);

/* Any split of a message over several calls gives the same digest.
 * data may be NULL when count is 0. */
void psx_sha256_update(psx_sha256_ctx* ctx, const void* data, size_t count);

/* Pads and writes the digest. The context is left as it is afterwards;
 * call psx_sha256_init before using it for another message. */
void psx_sha256_final(psx_sha256_ctx* ctx, unsigned char out[PSX_SHA256_DIGEST_SIZE]);

void psx_sha256_compute(const void* data, size_t count, unsigned char out[PSX_SHA256_DIGEST_SIZE]);

#ifdef __cplusplus
}
#endif

#endif /* PSX_SHA256_H */

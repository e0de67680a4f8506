/*
 * memcpy for musl on MIPS32 release 1, in place of musl's portable one.
 *
 * musl's portable memcpy copies from a source that is not word-aligned by
 * shifting and merging words, some 23 instructions for 16 bytes; MIPS reads
 * an unaligned word with one lwl/lwr pair, which is what a 4-byte
 * __builtin_memcpy from an unaligned address compiles to. The destination is
 * aligned first; an aligned source is read with plain loads.
 */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

typedef uint32_t __attribute__((__may_alias__)) u32;

static inline uint32_t load_unaligned(const unsigned char *s)
{
	uint32_t w;
	__builtin_memcpy(&w, s, 4);
	return w;
}

void *memcpy(void *restrict dest, const void *restrict src, size_t n)
{
	unsigned char *d = dest;
	const unsigned char *s = src;

	for (; (uintptr_t)d % 4 && n; n--) *d++ = *s++;
	if ((uintptr_t)s % 4 == 0) {
		for (; n >= 16; s += 16, d += 16, n -= 16) {
			*(u32 *)(d+0) = *(const u32 *)(s+0);
			*(u32 *)(d+4) = *(const u32 *)(s+4);
			*(u32 *)(d+8) = *(const u32 *)(s+8);
			*(u32 *)(d+12) = *(const u32 *)(s+12);
		}
		for (; n >= 4; s += 4, d += 4, n -= 4)
			*(u32 *)d = *(const u32 *)s;
	} else {
		for (; n >= 16; s += 16, d += 16, n -= 16) {
			*(u32 *)(d+0) = load_unaligned(s+0);
			*(u32 *)(d+4) = load_unaligned(s+4);
			*(u32 *)(d+8) = load_unaligned(s+8);
			*(u32 *)(d+12) = load_unaligned(s+12);
		}
		for (; n >= 4; s += 4, d += 4, n -= 4)
			*(u32 *)d = load_unaligned(s);
	}
	for (; n; n--) *d++ = *s++;
	return dest;
}

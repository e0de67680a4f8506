/*
 * memcmp for musl on MIPS32 release 1, in place of musl's portable one,
 * which compares a byte at a time: equal words are passed four bytes at a
 * time (unaligned ones read with lwl/lwr), and the first differing word is
 * compared byte by byte, so the result is that of a byte-wise comparison.
 */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

int memcmp(const void *vl, const void *vr, size_t n)
{
	const unsigned char *l = vl, *r = vr;
	for (; n >= 4; n -= 4, l += 4, r += 4) {
		uint32_t a, b;
		__builtin_memcpy(&a, l, 4);
		__builtin_memcpy(&b, r, 4);
		if (a != b) break;
	}
	for (; n && *l == *r; n--, l++, r++);
	return n ? *l - *r : 0;
}

/*
 * Checks the toolchain's memcpy and memcmp against byte-by-byte references,
 * for every alignment of source and destination and every length up to 80,
 * with the bytes around the destination untouched, and for a difference at
 * every place (also in the high bit, where signedness shows). Prints "ok".
 */
#include <stdio.h>
#include <string.h>

static int reference_cmp(const unsigned char *l, const unsigned char *r, size_t n)
{
	for (size_t i = 0; i < n; i++)
		if (l[i] != r[i]) return l[i] - r[i];
	return 0;
}

static int sign(int v)
{
	return (v > 0) - (v < 0);
}

int main(void)
{
	unsigned char src[128], dst[128], other[128];
	for (size_t i = 0; i < sizeof src; i++) src[i] = (unsigned char)(i * 37 + 11);
	for (size_t so = 0; so < 8; so++)
		for (size_t d_o = 0; d_o < 8; d_o++)
			for (size_t n = 0; n <= 80; n++) {
				memset(dst, 0xa5, sizeof dst);
				if (memcpy(dst + d_o, src + so, n) != dst + d_o) goto fail;
				for (size_t i = 0; i < sizeof dst; i++) {
					const unsigned char want = i >= d_o && i < d_o + n ? src[so + i - d_o] : 0xa5;
					if (dst[i] != want) goto fail;
				}
				memcpy(other + d_o, src + so, n);
				if (memcmp(src + so, other + d_o, n) != 0) goto fail;
				for (size_t at = 0; at < n; at++)
					for (int delta = -0x81; delta <= 0x81; delta += 2 * 0x81) {
						memcpy(other + d_o, src + so, n);
						other[d_o + at] = (unsigned char)(src[so + at] + delta);
						if (sign(memcmp(src + so, other + d_o, n)) !=
						    sign(reference_cmp(src + so, other + d_o, n)))
							goto fail;
					}
			}
	puts("ok");
	return 0;
fail:
	puts("memcpy or memcmp differs from the byte-wise reference");
	return 1;
}

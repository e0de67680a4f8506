// The font layer of the device build against SDL_ttf itself: every metric
// and every pixel the program reads, for the program's fonts at the sizes
// it uses them.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CTtfFont.h"
#include "TtfText_utils.h"

namespace
{
// One font file, point size and hinting mode; SetUp opens both the SDL_ttf font and the CTtfFont
// from the same case, so every comparison runs under identical settings.
struct FontCase
{
    const char* path;
    int size;
    int hinting;
};

// gtest prints a failing parameter with this, so the message names the font, size and hinting
// rather than raw bytes.
std::ostream& operator<<(std::ostream& out, const FontCase& font)
{
    return out << font.path << " at " << font.size << " hinting " << font.hinting;
}

// The main font and the fallback fonts with monochrome hinting, as the
// program loads them, and the main font with the other hintings.
const FontCase kFonts[] = {
    {"res/wy_scorpio.ttf", 10, TTF_HINTING_MONO},
    {"res/DroidSansFallback.ttf", 12, TTF_HINTING_MONO},
    {"res/NotoSansThai-Regular.ttf", 9, TTF_HINTING_MONO},
    {"res/NotoSansDevanagari-Regular.ttf", 10, TTF_HINTING_MONO},
    {"res/Symbola_hint.ttf", 10, TTF_HINTING_MONO},
    {"res/wy_scorpio.ttf", 10, TTF_HINTING_NORMAL},
    {"res/wy_scorpio.ttf", 10, TTF_HINTING_LIGHT},
    {"res/wy_scorpio.ttf", 10, TTF_HINTING_NONE},
    {"res/wy_scorpio.ttf", 17, TTF_HINTING_MONO},
};

// The same colour goes to both renderers, so palette entries of the two surfaces can be compared
// directly.
const SDL_Color kColor = {12, 200, 77, 0};

// Texts as the program hands them over: followed by zero bytes, which
// SDL_ttf reads when a lead byte at the end announces more.
std::string padded(const std::string& text)
{
    // A four-byte lead byte at the very end reads three more bytes, and these zeros keep each of
    // those reads inside the string, ahead of the terminator.
    return text + std::string(3, '\0');
}

// Texts in every script, with kerning pairs, accents, combining marks,
// byte-order marks and broken sequences.
const char* const kTexts[] = {
    "",
    " ",
    "AVATAR WAVE Toyota LT Ty Yo P. F, r. \"A\" L' Te Vo",
    "Hello, world! 0123456789 ()[]{}<>=+-*/\\|~`^_@#$%&",
    "\xC3\x89t\xC3\xA9 \xC3\xA0 Paris, \xC3\xB1\xC3\xA7\xC3\x85\xC3\x98\xC3\x9F \xC5\x93\xC5\x92",
    "e\xCC\x81 a\xCC\x88\xCC\xA3 \xCC\x81start",
    "\xCC\x81",
    "jjj fj gyp Qq",
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x82\xAB\xE3\x83\x8A "
    "\xED\x95\x9C\xEA\xB5\xAD",
    "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9 "
    "\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA",
    "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2 "
    "\xE0\xB8\x8D\xE0\xB8\xB5\xE0\xB9\x88\xE0\xB8\x9B\xE0\xB8\xB8\xE0\xB9\x88",
    "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80",
    "\xE2\x98\x83 \xE2\x82\xAC \xE2\x80\xA6 \xEF\xBF\xBD \xEF\xBF\xBF",
    // Four bytes: the character cut to 16 bits.
    "\xF0\x9F\x98\x80 smile \xF0\x9F\x93\x81",
    "\xEF\xBB\xBF"
    "BOM first",
    "a\xEF\xBB\xBF"
    "b",
    // The swapped mark: the characters after it read with bytes swapped.
    "ab\xEF\xBF\xBE"
    "cd\xEF\xBB\xBF"
    "ef",
    "\xEF\xBB\xBF",
    // Ends inside a sequence of two, three and four bytes.
    "ends \xC3",
    "ends \xE6\x97",
    "ends \xF0\x9F\x98",
    "\xE6",
    // A character read as zero ends the text.
    "stop\xC0\x80here",
    // Continuation bytes alone and bytes that are not characters.
    "\x80\xBF x \xFE\xFF \x01\x1F\x7F\t",
    "A very long file name that goes on well past the width of the screen.txt "
    "A very long file name that goes on well past the width of the screen.txt",
};

// A character of every block of the 16-bit range, and all of Latin.
std::vector<Uint16> sampleCodes()
{
    std::vector<Uint16> codes;
    // Every code from 0 to 0x2FF, one by one.
    for (int code = 0; code < 0x300; ++code)
        codes.push_back(static_cast<Uint16>(code));
    // A step of 61 from 0x300 samples 1062 codes spread over the rest of the 16-bit range instead
    // of all of them.
    for (int code = 0x300; code <= 0xFFFF; code += 61)
        codes.push_back(static_cast<Uint16>(code));
    // Codes added by hand, which the step of 61 need not hit; a code already sampled is simply
    // tested twice.
    const Uint16 more[] = {0x0E01, 0x0E48, 0x0915, 0x093F, 0x094D, 0x0627, 0x0644,
                           0x05D0, 0x4E00, 0x65E5, 0x3042, 0xAC00, 0x2603, 0x20AC,
                           0xFEFF, 0xFFFE, 0xFFFD, 0xFFFF, 0xD800, 0xF600};
    // The sizeof ratio gives the element count, 20.
    codes.insert(codes.end(), more, more + sizeof(more) / sizeof(more[0]));
    return codes;
}

// Surfaces equal in every property the program reads: size, row length,
// depth, colours 0 and 1, colour key, and every byte of every row.
void expectSameSurface(SDL_Surface* expected, SDL_Surface* actual, const std::string& what)
{
    // Both renderers must fail together; two NULLs count as equal and nothing more is compared.
    ASSERT_EQ(expected == NULL, actual == NULL) << what;
    if (expected == NULL)
        return;
    // These are assertions, not expectations, because the byte loop below indexes both buffers
    // with the expected height and pitch and would read past a smaller surface.
    ASSERT_EQ(expected->w, actual->w) << what;
    ASSERT_EQ(expected->h, actual->h) << what;
    ASSERT_EQ(expected->pitch, actual->pitch) << what;
    // The byte loop reads one byte per pixel, so a depth other than 8 would make it compare the
    // wrong data.
    ASSERT_EQ(8, actual->format->BitsPerPixel) << what;
    EXPECT_EQ(expected->flags & SDL_SRCCOLORKEY, actual->flags & SDL_SRCCOLORKEY) << what;
    EXPECT_EQ(expected->format->colorkey, actual->format->colorkey) << what;
    // Palette entries past 1 are not compared and may differ.
    for (int i = 0; i < 2; ++i)
    {
        const SDL_Color& want = expected->format->palette->colors[i];
        const SDL_Color& got = actual->format->palette->colors[i];
        EXPECT_EQ(want.r, got.r) << what << " colour " << i;
        EXPECT_EQ(want.g, got.g) << what << " colour " << i;
        EXPECT_EQ(want.b, got.b) << what << " colour " << i;
    }
    const Uint8* want = static_cast<const Uint8*>(expected->pixels);
    const Uint8* got = static_cast<const Uint8*>(actual->pixels);
    for (int row = 0; row < expected->h; ++row)
    {
        // The loop runs to pitch, not w, so padding bytes at the end of each row must match too.
        for (int col = 0; col < expected->pitch; ++col)
        {
            const int at = row * expected->pitch + col;
            ASSERT_EQ(want[at], got[at]) << what << " row " << row << " column " << col;
        }
    }
}

// Each test holds the same font twice, opened by SDL_ttf and by CTtfFont, with one FreeType
// library shared by the whole suite.
class CTtfFontTest : public testing::TestWithParam<FontCase>
{
protected:
    // The library exists before any SetUp; each fixture, and with it m_own, is destroyed before
    // TearDownTestSuite frees the library.
    static void SetUpTestSuite() { ASSERT_EQ(0, FT_Init_FreeType(&s_library)); }
    static void TearDownTestSuite() { FT_Done_FreeType(s_library); }

    void SetUp() override
    {
        m_real = TTF_OpenFont(GetParam().path, GetParam().size);
        ASSERT_NE(nullptr, m_real) << TTF_GetError();
        // Hinting is set right after opening, before any test reads a metric or a glyph.
        TTF_SetFontHinting(m_real, GetParam().hinting);
        m_own.reset(CTtfFont::open(s_library, SDL_RWFromFile(GetParam().path, "rb"), true,
                                   GetParam().size));
        ASSERT_NE(nullptr, m_own.get()) << SDL_GetError();
        // The cast relies on T_HINTING values equal to the TTF_HINTING constants kept in FontCase.
        m_own->setHinting(static_cast<CTtfFont::T_HINTING>(GetParam().hinting));
    }

    void TearDown() override
    {
        // If SetUp stopped at the first assertion, m_real is still NULL and is not closed.
        if (m_real != NULL)
            TTF_CloseFont(m_real);
    }

    static FT_Library s_library;
    TTF_Font* m_real = NULL;
    std::unique_ptr<CTtfFont> m_own;
};

// NULL until SetUpTestSuite fills it.
FT_Library CTtfFontTest::s_library = NULL;

TEST_P(CTtfFontTest, FontMetricsAreSdlTtfs)
{
    EXPECT_EQ(TTF_FontAscent(m_real), m_own->ascent());
    EXPECT_EQ(TTF_FontDescent(m_real), m_own->descent());
    EXPECT_EQ(TTF_FontHeight(m_real), m_own->height());
    EXPECT_EQ(TTF_FontLineSkip(m_real), m_own->lineSkip());
    // SDL_ttf reports kerning as an int flag, so only whether it is nonzero is compared.
    EXPECT_EQ(TTF_GetFontKerning(m_real) != 0, m_own->kerning());
}

// Asked for its pixels first, then for its metrics, as CTtfLayout asks.
TEST_P(CTtfFontTest, GlyphsHaveSdlTtfsMetricsAndPixels)
{
    for (const Uint16 code : sampleCodes())
    {
        std::ostringstream what;
        what << "character " << std::hex << code;
        // TTF_GlyphIsProvided returns the glyph index, 0 when missing, so both the index and the
        // missing case must agree.
        EXPECT_EQ(TTF_GlyphIsProvided(m_real, code), static_cast<int>(m_own->glyphIndex(code)))
            << what.str();
        SDL_Surface* real = TTF_RenderGlyph_Solid(m_real, code, kColor);
        SDL_Surface* own = TtfText_utils::renderGlyphSolid(*m_own, code, kColor);
        expectSameSurface(real, own, what.str());
        SDL_FreeSurface(real);
        SDL_FreeSurface(own);

        // The slots follow TTF_GlyphMetrics's out-parameters, minx, maxx, miny, maxy and advance,
        // and got lists the fields in the same order, so "metric 2" in a failure means miny.
        int want[5] = {0, 0, 0, 0, 0};
        ASSERT_EQ(0,
                  TTF_GlyphMetrics(m_real, code, &want[0], &want[1], &want[2], &want[3], &want[4]))
            << what.str();
        const CTtfFont::T_GLYPH* glyph = m_own->glyph(code, false);
        ASSERT_NE(nullptr, glyph) << what.str();
        const int got[5] = {glyph->minx, glyph->maxx, glyph->miny, glyph->maxy, glyph->advance};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(want[i], got[i]) << what.str() << " metric " << i;
    }
}

TEST_P(CTtfFontTest, KerningOfEveryPairOfLatinGlyphsIsSdlTtfs)
{
    // Kerning is asked per pair of glyph indices, not characters; codes without a glyph are
    // skipped, so index 0 never enters.
    std::vector<int> indices;
    // 352 codes, giving up to 123904 pairs per font case.
    for (Uint16 code = 0x20; code < 0x180; ++code)
    {
        const int index = TTF_GlyphIsProvided(m_real, code);
        if (index != 0)
            indices.push_back(index);
    }
    int kerned = 0;
    for (const int previous : indices)
    {
        for (const int index : indices)
        {
            const int want = TTF_GetFontKerningSize(m_real, previous, index);
            // An assertion stops at the first differing pair instead of reporting thousands.
            ASSERT_EQ(want, m_own->kerningSize(previous, index)) << previous << " " << index;
            kerned += want != 0 ? 1 : 0;
        }
    }
    // The main font kerns pairs, the fallback fonts none.
    if (std::string(GetParam().path) == "res/wy_scorpio.ttf")
    {
        // Without this, a font that kerned nothing on both sides would pass the loop above without
        // testing anything.
        EXPECT_LT(0, kerned);
    }
}

TEST_P(CTtfFontTest, TextsHaveSdlTtfsSizeAndPixels)
{
    for (const std::string text : kTexts)
    {
        const std::string bytes = padded(text);
        // Starting at -1 shows a width or height that a sizer left unwritten.
        int wantWidth = -1;
        int wantHeight = -1;
        int gotWidth = -1;
        int gotHeight = -1;
        // TTF_SizeUTF8 returns 0 on success; CTtfFont's sizer must succeed or fail on the same
        // texts.
        const bool sized = TTF_SizeUTF8(m_real, bytes.c_str(), &wantWidth, &wantHeight) == 0;
        ASSERT_EQ(sized, TtfText_utils::size(*m_own, bytes.c_str(), gotWidth, gotHeight)) << text;
        EXPECT_EQ(wantWidth, gotWidth) << text;
        EXPECT_EQ(wantHeight, gotHeight) << text;

        // For texts such as the empty one both may return NULL, which expectSameSurface accepts.
        SDL_Surface* real = TTF_RenderUTF8_Solid(m_real, bytes.c_str(), kColor);
        SDL_Surface* own = TtfText_utils::renderSolid(*m_own, bytes.c_str(), kColor);
        expectSameSurface(real, own, text);
        SDL_FreeSurface(real);
        SDL_FreeSurface(own);
    }
}

TEST_P(CTtfFontTest, ATextTooWideForASurfaceIsNotDrawn)
{
    const std::string text = padded(std::string(4000, 'W'));
    int wantWidth = -1;
    int wantHeight = -1;
    int gotWidth = -1;
    int gotHeight = -1;
    ASSERT_EQ(0, TTF_SizeUTF8(m_real, text.c_str(), &wantWidth, &wantHeight));
    ASSERT_TRUE(TtfText_utils::size(*m_own, text.c_str(), gotWidth, gotHeight));
    EXPECT_EQ(wantWidth, gotWidth);
    EXPECT_EQ(wantHeight, gotHeight);
    // Proves the text is wider than 16383 pixels, so the NULLs below come from rendering that
    // width while sizing still succeeded and agreed.
    EXPECT_LT(16383, gotWidth);
    SDL_Surface* real = TTF_RenderUTF8_Solid(m_real, text.c_str(), kColor);
    SDL_Surface* own = TtfText_utils::renderSolid(*m_own, text.c_str(), kColor);
    EXPECT_EQ(nullptr, real);
    EXPECT_EQ(nullptr, own);
    SDL_FreeSurface(real);
    SDL_FreeSurface(own);
}

// A long text of every character of a range, so that glyphs above 255 take
// turns in the one place kept for them.
TEST_P(CTtfFontTest, TextsOfManyCharactersHaveSdlTtfsPixels)
{
    // Half-open ranges; the last holds 64 characters.
    const int ranges[][2] = {{0x20, 0x250}, {0x370, 0x530}, {0x2000, 0x2100}, {0x4E00, 0x4E40}};
    for (const auto& range : ranges)
    {
        std::string text;
        for (int code = range[0]; code < range[1]; ++code)
        {
            // UTF-8 written by hand: under 0x80 one byte, under 0x800 two, else three; for 0x3B1,
            // 0xC0 | 0xE gives 0xCE and 0x80 | 0x31 gives 0xB1.
            if (code < 0x80)
                text += static_cast<char>(code);
            else if (code < 0x800)
                text +=
                    {static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F))};
            else
                text += {static_cast<char>(0xE0 | code >> 12),
                         static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                         static_cast<char>(0x80 | (code & 0x3F))};
        }
        // The padded temporary lives until the end of the full expression, so c_str stays valid
        // during the call.
        SDL_Surface* real = TTF_RenderUTF8_Solid(m_real, padded(text).c_str(), kColor);
        SDL_Surface* own = TtfText_utils::renderSolid(*m_own, padded(text).c_str(), kColor);
        expectSameSurface(real, own, "range from " + std::to_string(range[0]));
        SDL_FreeSurface(real);
        SDL_FreeSurface(own);
    }
}

// Every TEST_P above runs once for each of the nine entries of kFonts.
INSTANTIATE_TEST_SUITE_P(ProgramFonts, CTtfFontTest, testing::ValuesIn(kFonts));

TEST(CTtfFontOpenTest, AStreamThatIsNoFontIsRefused)
{
    FT_Library library = NULL;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    // sizeof counts the terminating zero, so the stream holds it as well.
    const char bytes[] = "not a font at all, just some text";
    // A separate stream goes to SDL_ttf, whose call is asked to free its own stream, so this one
    // stays for CTtfFont.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, sizeof(bytes));
    EXPECT_EQ(nullptr, TTF_OpenFontRW(SDL_RWFromConstMem(bytes, sizeof(bytes)), 1, 10));
    // The error text is set beforehand, so the check after it proves CTtfFont::open set an error
    // of its own on failure.
    SDL_SetError("none");
    EXPECT_EQ(nullptr, CTtfFont::open(library, stream, true, 10));
    EXPECT_STRNE("none", SDL_GetError());
    // A NULL stream must be refused too, not dereferenced.
    EXPECT_EQ(nullptr, CTtfFont::open(library, NULL, true, 10));
    FT_Done_FreeType(library);
}

// The font read from the middle of a stream, as from a file: offsets count
// from where the stream was.
TEST(CTtfFontOpenTest, AFontIsReadFromWhereTheStreamIs)
{
    FT_Library library = NULL;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    SDL_RWops* file = SDL_RWFromFile("res/wy_scorpio.ttf", "rb");
    ASSERT_NE(nullptr, file);
    // Seeking to the end gives the file's length.
    const int size = SDL_RWseek(file, 0, RW_SEEK_END);
    // Seven bytes come before the font data, so offsets counted from the start of the memory
    // rather than the stream's position would misread the font.
    std::vector<char> bytes(7 + size);
    SDL_RWseek(file, 0, RW_SEEK_SET);
    // One block of size bytes was read, so SDL_RWread returns 1.
    ASSERT_EQ(1, SDL_RWread(file, bytes.data() + 7, size, 1));
    SDL_RWclose(file);
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The stream sits at the font's first byte before open is called.
    SDL_RWseek(stream, 7, RW_SEEK_SET);
    std::unique_ptr<CTtfFont> font(CTtfFont::open(library, stream, true, 10));
    ASSERT_NE(nullptr, font.get()) << SDL_GetError();
    font->setHinting(CTtfFont::T_HINTING_MONO);
    TTF_Font* real = TTF_OpenFont("res/wy_scorpio.ttf", 10);
    ASSERT_NE(nullptr, real);
    TTF_SetFontHinting(real, TTF_HINTING_MONO);
    SDL_Surface* want = TTF_RenderUTF8_Solid(real, padded("Wavy").c_str(), kColor);
    SDL_Surface* got = TtfText_utils::renderSolid(*font, padded("Wavy").c_str(), kColor);
    expectSameSurface(want, got, "Wavy");
    SDL_FreeSurface(want);
    SDL_FreeSurface(got);
    TTF_CloseFont(real);
    // The font is destroyed before the FreeType library it was opened with is freed.
    font.reset();
    FT_Done_FreeType(library);
}
} // namespace

/*
 * Tests of the File_utils helpers, mostly by running real commands: escaped texts go through
 * /bin/sh and must arrive as one unchanged word, and the word count of a built command line is
 * read back through a pipe. The string helpers are checked against tables of inputs and results.
 * The file queries are checked on a temporary folder holding files, a folder, a sparse file and
 * good and dangling links. Failure messages pass texts through visible so that control bytes show.
 */
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "File_utils.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
// Readable form of a byte string for failure messages.
std::string visible(const std::string& text)
{
    // Printable ASCII other than the backslash is kept; every other byte becomes \x and two
    // lowercase hex digits, high nibble first. A line feed (0x0a) gives c >> 4 = 0 and c & 15 =
    // 10, so "\x0a". Escaping the backslash too keeps a real backslash apart from one added here.
    static const char kHex[] = "0123456789abcdef";
    std::string result;
    for (unsigned char c : text)
    {
        if (c >= 0x20 && c < 0x7f && c != '\\')
            result += static_cast<char>(c);
        else
        {
            result += "\\x";
            result += kHex[c >> 4];
            result += kHex[c & 15];
        }
    }
    return result;
}

// Runs printf with the escaped text as its only argument through /bin/sh,
// in a folder full of names that globs would match, and returns what
// printf received, bracketed: "[text]" when the text arrived as one word.
std::string throughShell(const TempDir& dir, const std::string& text)
{
    // The folder path is escaped as well. printf reuses its format for each extra argument, so a
    // text split into two words would print "[a][b]" instead of "[a b]". A glob that expanded
    // would print the names it matched.
    const std::string command = "cd " + File_utils::shellEscape(dir.path()) + " && printf '[%s]' " +
                                File_utils::shellEscape(text) + " > out";
    const int status = system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << visible(command);
    return readFile(dir / "out");
}

TEST(File_utilsTest, ShellEscapedTextsReachTheCommandAsOneLiteralWord)
{
    // The seed names give the glob texts something to match: "*" and "?" would match a and b, "a*"
    // would match a and ab, and a word -n could be taken as an option.
    TempDir dir;
    const char* seeds[] = {"a", "b", "ab", "x y", "-n"};
    for (const char* seed : seeds)
        writeFile(dir / seed);
    const std::string texts[] = {
        "a b",
        "  two  blanks ",
        "a\tb",
        "a\nb",
        "\n",
        "end\n\n",
        "a\rb\r\n",
        "it's",
        "'\n'",
        "say \"hi\"",
        "$(touch pwned)",
        "`touch pwned`",
        "$HOME",
        "${HOME:-x}",
        "*",
        "?",
        "[ab]",
        "a*",
        "~",
        "~root/x",
        "#comment",
        "a #b",
        "-n",
        "--help",
        "!",
        "!!",
        "{a,b}",
        "{}",
        "a;touch pwned",
        "a|cat",
        "a&b&&c",
        "<in",
        ">pwned",
        "2>&1",
        "^x",
        "(1)",
        "\\",
        "\\$HOME",
        "a\\",
        "\\\n",
        "\\\\'",
        "=",
        "VAR=1",
        "100%",
        "%s%d",
        "na\xc3\xafve",
        "\xff\xfe\x80 \x85",
        "",
    };
    for (const std::string& text : texts)
        EXPECT_EQ("[" + text + "]", throughShell(dir, text)) << visible(text);
    // Nothing ran and nothing was redirected.
    EXPECT_EQ(std::vector<std::string>({"-n", "a", "ab", "b", "out", "x y"}), listDir(dir.path()));
}

// printf '[%s]' prints "[]" both for an empty argument and for none, so the test above cannot see
// a dropped empty word. Here the shell's own count $# must equal the number of words.
TEST(File_utilsTest, EveryEscapedTextIsOneArgumentEvenAnEmptyOne)
{
    // The shell counts the words it is given.
    const std::vector<std::vector<std::string>> lists = {
        {""}, {"", ""}, {"a", "", "b"}, {"a b", "", "*", "\n", "-"}, {"\n", "'", "\""}};
    for (const std::vector<std::string>& words : lists)
    {
        // set -- replaces the positional parameters with the escaped words, so echo $# prints how
        // many the shell saw; {"a", "", "b"} must print 3.
        const std::string line = File_utils::commandLine("set --", words) + "; echo $#";
        FILE* pipe = popen(line.c_str(), "r");
        ASSERT_NE(nullptr, pipe);
        char count[16] = "";
        ASSERT_NE(nullptr, fgets(count, sizeof(count), pipe)) << visible(line);
        pclose(pipe);
        EXPECT_EQ(std::to_string(words.size()) + "\n", count) << visible(line);
    }
}

TEST(File_utilsTest, ShellEscapePutsABackslashBeforeEachSpecialCharacter)
{
    struct Case
    {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"a b", "a\\ b"},
        {"it's", "it\\'s"},
        {"-name", "\\-name"},
        {"(1)", "\\(1\\)"},
        // The backslash is doubled first, then the dollar gets its own.
        {"\\$", "\\\\\\$"},
        {"file.txt", "file.txt"},
        {"na\xc3\xafve", "na\xc3\xafve"},
        {"100%", "100%"},
        {"a=b,c", "a=b,c"},
        // An empty text is still a word.
        {"", "''"},
        // The tab separates words like the blank does.
        {"a\tb", "a\\\tb"},
        // After a backslash a line feed would be removed as a line
        // continuation; inside single quotes it stays.
        {"a\nb", "a'\n'b"},
        {"\\\n", "\\\\'\n'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.escaped, File_utils::shellEscape(c.text)) << visible(c.text);
    // Each of these characters, the carriage return and the blank included, gets a backslash of
    // its own; the line feed is quoted instead. Doubling one inside "x…y" checks that every
    // occurrence is escaped.
    const std::string special = "\\`$();|{}&'\"*?<>[]!^~-#\r ";
    for (char c : special)
    {
        const std::string text(1, c);
        EXPECT_EQ("\\" + text, File_utils::shellEscape(text)) << visible(text);
        EXPECT_EQ("x\\" + text + "\\" + text + "y",
                  File_utils::shellEscape("x" + text + text + "y"))
            << visible(text);
    }
}

// replaceAll edits in place and resumes searching after the inserted replacement. So "aaa" with
// "a" → "aa" ends as six a's instead of looping on new matches, and "ab" → "ba" is not scanned
// again. An empty search leaves the text unchanged.
TEST(File_utilsTest, ReplaceAllGoesOnBehindEachReplacement)
{
    struct Case
    {
        std::string text, search, replacement, result;
    } cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"abcabc", "bc", "", "aa"},
        {"\\\\", "\\", "\\\\", "\\\\\\\\"},
        {"no match", "z", "y", "no match"},
        {"", "a", "b", ""},
        {"x", "", "y", "x"},
        {"ab", "ab", "ba", "ba"},
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        File_utils::replaceAll(text, c.search, c.replacement);
        EXPECT_EQ(c.result, text) << visible(c.text) << " / " << visible(c.search);
    }
}

// formatSize rewrites the string in place, putting a comma before every third character counted
// from the right. It parses no number: "abcd" becomes "a,bcd", and the empty string stays empty.
TEST(File_utilsTest, FormatSizeGroupsDigitsInThreesFromTheRight)
{
    struct Case
    {
        std::string size, formatted;
    } cases[] = {
        {"", ""},
        {"0", "0"},
        {"7", "7"},
        {"999", "999"},
        {"1000", "1,000"},
        {"123456", "123,456"},
        {"1234567", "1,234,567"},
        {"4294967295", "4,294,967,295"},
        {"5368709120", "5,368,709,120"},
        {"18446744073709551615", "18,446,744,073,709,551,615"},
        {"12345678901234567890", "12,345,678,901,234,567,890"},
        {"abcd", "a,bcd"},
    };
    for (const Case& c : cases)
    {
        std::string size = c.size;
        File_utils::formatSize(size);
        EXPECT_EQ(c.formatted, size);
    }
}

// baseName keeps what follows the last slash and parentPath what precedes it, so "a//b" has parent
// "a/" and "/file" has an empty parent. A path with no slash is both its own base name and its own
// parent.
TEST(File_utilsTest, BaseNameAndParentPathSplitAtTheLastSlash)
{
    struct Case
    {
        std::string path, base, parent;
    } cases[] = {
        {"/boot/local/file.txt", "file.txt", "/boot/local"},
        {"/boot/local/", "", "/boot/local"},
        {"/file", "file", ""},
        {"/", "", ""},
        {"name", "name", "name"},
        {"a//b", "b", "a/"},
        {"/a b/c d", "c d", "/a b"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.base, File_utils::baseName(c.path)) << c.path;
        EXPECT_EQ(c.parent, File_utils::parentPath(c.path)) << c.path;
    }
}

// Links are followed, so a dangling link counts as missing. A path through a regular file
// ("file/x") and the empty path are missing too.
TEST(File_utilsTest, PathExistsFollowsLinks)
{
    TempDir dir;
    writeFile(dir / "file");
    makeDir(dir / "sub");
    ASSERT_EQ(0, symlink((dir / "file").c_str(), (dir / "link").c_str()));
    ASSERT_EQ(0, symlink((dir / "none").c_str(), (dir / "dangling").c_str()));
    struct Case
    {
        std::string path;
        bool exists;
    } cases[] = {
        {dir / "file", true},  {dir / "sub", true},
        {dir / "link", true},  {dir / "dangling", false},
        {dir / "none", false}, {dir / "file/x", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.exists, File_utils::pathExists(c.path)) << c.path;
}

TEST(File_utilsTest, GetFileSizeReportsStatSizes)
{
    TempDir dir;
    writeFile(dir / "five", "12345");
    writeFile(dir / "empty");
    makeDir(dir / "sub");
    ASSERT_EQ(0, symlink((dir / "five").c_str(), (dir / "link").c_str()));
    // 5 << 30 is 5,368,709,120 bytes, more than 32 bits hold, so T_SIZE must carry it. truncate
    // makes the file that long without writing data.
    const unsigned long long fiveGiB = 5ULL << 30;
    writeFile(dir / "huge");
    ASSERT_EQ(0, truncate((dir / "huge").c_str(), static_cast<off_t>(fiveGiB)));
    struct stat info;
    ASSERT_EQ(0, stat((dir / "sub").c_str(), &info));

    // Stderr is captured so the last check shows that no successful call prints anything.
    testing::internal::CaptureStderr();
    EXPECT_EQ(5u, File_utils::getFileSize(dir / "five"));
    EXPECT_EQ(0u, File_utils::getFileSize(dir / "empty"));
    EXPECT_EQ(5u, File_utils::getFileSize(dir / "link"));
    EXPECT_EQ(static_cast<File_utils::T_SIZE>(info.st_size), File_utils::getFileSize(dir / "sub"));
    EXPECT_EQ(fiveGiB, File_utils::getFileSize(dir / "huge"));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(File_utilsTest, GetFileSizeOfAMissingPathIsZeroWithOneLine)
{
    TempDir dir;
    ASSERT_EQ(0, symlink((dir / "none").c_str(), (dir / "dangling").c_str()));
    // A dangling link fails like a missing path, since stat follows the link.
    const std::string paths[] = {dir / "missing", dir / "dangling"};
    for (const std::string& path : paths)
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(0u, File_utils::getFileSize(path));
        // Each failure returns 0 and prints exactly one line, naming the function and the path.
        EXPECT_EQ("File_utils::getFileSize: Error stat " + path + "\n",
                  testing::internal::GetCapturedStderr());
    }
}

// The name and directory must point to this test binary: the directory is absolute and holds a
// regular file of that name that its owner can execute.
TEST(File_utilsTest, OwnProgramIsThisTestProgram)
{
    const std::string name = File_utils::ownProgramName();
    const std::string directory = File_utils::ownProgramDirectory();
    // Run through the dynamic loader, as the emulator of the device's
    // processor does, the running program's file is the loader itself.
    if (name.compare(0, 3, "ld.") == 0 || name.compare(0, 6, "ld-lin") == 0)
        GTEST_SKIP() << "started through the dynamic loader " << name;
    EXPECT_EQ("test_fileops", name);
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ('/', directory[0]);
    struct stat info;
    ASSERT_EQ(0, stat((directory + "/" + name).c_str(), &info));
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_TRUE(info.st_mode & S_IXUSR);
}
} // namespace

// The listings of GNU's and BusyBox's unzip and tar as the extraction reads
// them, and the checks made on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Archive_utils.h"

using namespace Archive_utils;

namespace
{
// Each string is one entry as shown() renders it, so a whole listing compares as a vector.
typedef std::vector<std::string> T_TEXTS;

// Each entry as "path size d|l|h|- target".
T_TEXTS shown(const T_LISTING& listing)
{
    T_TEXTS lines;
    for (const T_ENTRY& entry : listing.entries)
    {
        // Directory is tested first, then hard link, then link, so an entry flagged as several
        // kinds prints the first that matches. The target is appended only when it is non-empty,
        // as in "top/link 0 l a.txt".
        const char* kind = entry.isDir ? "d" : entry.isHardLink ? "h" : entry.isLink ? "l" : "-";
        lines.push_back(entry.path + " " + std::to_string(entry.size) + " " + kind +
                        (entry.linkTarget.empty() ? "" : " " + entry.linkTarget));
    }
    return lines;
}

TEST(Archive_utils, TheListingsOfBothToolSetsReadAlike)
{
    // The zip listings carry no link information, so top/link reads as a plain 5-byte file.
    // Trailing slashes of directories are dropped, and names with spaces stay whole.
    const T_TEXTS expected = {
        "top 0 d",     "top/link 5 -", "top/sub 0 d", "top/sub/b.bin 5000 -", "sp ace/f 1.txt 2 -",
        "root.txt 5 -"};
    const struct
    {
        const char* what;
        T_FORMAT format;
        std::string output;
        // For the GNU tar case the "./" prefix is stripped, so "./" itself becomes an empty path.
        // Octal escapes become raw bytes, "\\" becomes one backslash and "\n" becomes a newline. A
        // hard link keeps the text after " link to " as its target, "./" included.
        T_TEXTS entries;
    } cases[] = {
        {"Info-ZIP unzip -l", T_FORMAT_ZIP,
         "Archive:  t.zip\n"
         "  Length      Date    Time    Name\n"
         "---------  ---------- -----   ----\n"
         "        0  2026-12-14 19:24   top/\n"
         "        5  2026-12-14 19:24   top/link\n"
         "        0  2026-12-14 19:24   top/sub/\n"
         "     5000  2026-12-14 19:24   top/sub/b.bin\n"
         "        2  2026-12-14 19:24   sp ace/f 1.txt\n"
         "        5  2026-12-14 19:24   root.txt\n"
         "---------                     -------\n"
         "     5012                     6 files\n",
         expected},
        {"BusyBox unzip -l", T_FORMAT_ZIP,
         "Archive:  t.zip\n"
         "  Length      Date    Time    Name\n"
         "---------  ---------- -----   ----\n"
         "        0  12-14-2026 19:24   top/\n"
         "        5  12-14-2026 19:24   top/link\n"
         "        0  12-14-2026 19:24   top/sub/\n"
         "     5000  12-14-2026 19:24   top/sub/b.bin\n"
         "        2  12-14-2026 19:24   sp ace/f 1.txt\n"
         "        5  12-14-2026 19:24   root.txt\n"
         " --------                     -------\n"
         "     5012                     6 files\n",
         expected},
        {"GNU tar -tvf: links, escapes, ./",
         T_FORMAT_TAR_GZ,
         "drwxr-xr-x root/root         0 2026-12-14 19:24 ./\n"
         "lrwxrwxrwx root/root         0 2026-12-14 19:24 ./top/link -> a.txt\n"
         "-rw-r--r-- 1000/1000         2 2026-12-14 19:25 ./\\303\\251 b\\\\c\n"
         "hrw-r--r-- root/root         0 2026-12-14 19:25 ./hard link to ./\\303\\251 b\\\\c\n"
         "-rw-r--r-- root/root         1 2026-12-14 19:25 nl\\nname\n",
         {" 0 d", "top/link 0 l a.txt", "\xc3\xa9 b\\c 2 -", "hard 0 h ./\xc3\xa9 b\\c",
          "nl\nname 1 -"}},
        {"BusyBox tar -tvf: names as they are",
         T_FORMAT_TAR,
         "drwxr-xr-x root/root         0 2026-12-14 19:25:12 ./\n"
         "lrwxrwxrwx root/root         0 2026-12-14 19:24:53 ./top/link -> a.txt\n"
         "-rw-r--r-- root/root         2 2026-12-14 19:25:12 ./\xc3\xa9 b\\c\n"
         "-rw-r--r-- root/root         0 2026-12-14 19:25:12 ./hard -> ./\xc3\xa9 b\\c\n",
         {" 0 d", "top/link 0 l a.txt", "\xc3\xa9 b\\c 2 -", "hard 0 h ./\xc3\xa9 b\\c"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        T_LISTING listing;
        ASSERT_TRUE(parseListing(c.format, c.output, listing));
        EXPECT_EQ(c.entries, shown(listing));
        // Only zip listings are marked masked.
        EXPECT_EQ(c.format == T_FORMAT_ZIP, listing.masked);
    }
    T_LISTING listing;
    // The total comes from the summary line, 5012. topNames gives each first path component once,
    // in order of first appearance.
    ASSERT_TRUE(parseListing(T_FORMAT_ZIP, cases[0].output, listing));
    EXPECT_EQ(5012u, listing.total);
    EXPECT_EQ(T_TEXTS({"top", "sp ace", "root.txt"}), topNames(listing));
}

TEST(Archive_utils, ListingsThatCannotBeToldApartAreNotUnderstood)
{
    const struct
    {
        T_FORMAT format;
        const char* output;
    } cases[] = {
        // A name with a newline breaks BusyBox's listing in two.
        {T_FORMAT_TAR, "-rw-r--r-- root/root 1 2026-12-14 19:25:12 ./nl\nname\n"},
        // A link whose name or target holds the arrow again.
        {T_FORMAT_TAR, "lrwxrwxrwx root/root 0 2026-12-14 19:24 a -> b -> c\n"},
        {T_FORMAT_ZIP, "---------  ---------- -----   ----\n"
                       "      1  2026-12-14 19:24   a\n"
                       "oops\n"
                       "---------                     -------\n"},
        // No end line: the listing was cut.
        {T_FORMAT_ZIP, "---------  ---------- -----   ----\n"
                       "      1  2026-12-14 19:24   a\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.output);
        T_LISTING listing;
        EXPECT_FALSE(parseListing(c.format, c.output, listing));
    }
}

// EXPECT instead of ASSERT: a failed parse is recorded, yet the listing is still returned so the
// caller's checks run.
T_LISTING tarListing(const std::string& lines)
{
    T_LISTING listing;
    EXPECT_TRUE(parseListing(T_FORMAT_TAR, lines, listing));
    return listing;
}

TEST(Archive_utils, EntriesOutsideTheFolderOrThroughALinkAreFound)
{
    const std::string file = "-rw-r--r-- root/root 1 2026-12-14 19:24 ";
    const struct
    {
        std::string lines;
        const char* entry;
        // Reasons are compared by their exact text. An empty reason with an empty entry means
        // nothing unsafe was found.
        const char* why;
    } cases[] = {
        {file + "a/b\n" + file + "../x\n", "../x", "It would land outside the folder."},
        {file + "/etc/x\n", "/etc/x", "It would land outside the folder."},
        {file + "a/../../x\n", "a/../../x", "It would land outside the folder."},
        {"hrw-r--r-- root/root 0 2026-12-14 19:24 h link to ../../etc/passwd\n", "h",
         "It would land outside the folder."},
        {"lrwxrwxrwx root/root 0 2026-12-14 19:24 l -> /etc\n" + file + "l/passwd\n", "l/passwd",
         "It would be written through a link."},
        {file + "f\ndrwxr-xr-x root/root 0 2026-12-14 19:24 f/\n", "f/",
         "It would be written through a link."},
        {"lrwxrwxrwx root/root 0 2026-12-14 19:24 l -> /etc\n"
         "hrw-r--r-- root/root 0 2026-12-14 19:24 h link to l/passwd\n",
         "h", "It would be written through a link."},
        {"crw-r--r-- root/root 1,3 2026-12-14 19:24 null\n", "null", "It is a device or a pipe."},
        // Inside: a link that points out is only a link; "..." is a name.
        {"lrwxrwxrwx root/root 0 2026-12-14 19:24 l -> ../../etc\n" + file + "a/.../b\n" + file +
             "./c\n",
         "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lines);
        // Starting at "unset" shows that unsafeEntry writes the entry even when it finds nothing;
        // the last case expects "".
        std::string entry = "unset";
        EXPECT_EQ(c.why, unsafeEntry(tarListing(c.lines), entry));
        EXPECT_EQ(c.entry, entry);
    }
}

TEST(Archive_utils, FatFindingsNameWhatTheCardCannotHold)
{
    const std::string file = "-rw-r--r-- root/root 1 2026-12-14 19:24 ";
    // The existing names are "roms" and "same". Slot2 and slot2 clash with each other, and only
    // the later one is reported. Roms clashes with "roms" and is reported by its top name. "same",
    // matching an existing name exactly, gives no finding. 4294967296 is 4 GiB. Findings come in
    // listing order.
    const T_LISTING listing = tarListing(
        file + "saves/slot:1\n" + file + "saves/Slot2\n" + file + "saves/slot2\n" + file +
        "Roms/ok\n" + file + "dot.\n" + "-rw-r--r-- root/root 4294967296 2026-12-14 19:24 big\n" +
        "lrwxrwxrwx root/root 0 2026-12-14 19:24 l -> ok\n" + file + "same\n");
    EXPECT_EQ(T_TEXTS({"saves/slot:1 (bad name)", "saves/slot2 (case clash)", "Roms (case clash)",
                       "dot. (name ends in .)", "big (4 GiB or more)", "l (link)"}),
              fatFindings(listing, {"roms", "same"}));
    // A "?" that BusyBox's unzip shows for a byte it cannot print is no bad
    // name, and matches the byte's entry.
    T_LISTING masked;
    ASSERT_TRUE(parseListing(T_FORMAT_ZIP,
                             "---------  ---------- -----   ----\n"
                             "        1  12-14-2026 19:24   ??t\xc3\xa9/a\n"
                             " --------                     -------\n",
                             masked));
    EXPECT_TRUE(fatFindings(masked, {"\xc3\xa9t\xc3\xa9"}).empty());
    EXPECT_TRUE(mayBe("??t??", "\xc3\xa9t\xc3\xa9", true));
    EXPECT_FALSE(mayBe("??t??", "\xc3\xa9t\xc3\xa9", false));
    EXPECT_FALSE(mayBe("??x??", "\xc3\xa9t\xc3\xa9", true));
}

TEST(Archive_utils, FormatsToolsAndCommandLines)
{
    const struct
    {
        const char* name;
        T_FORMAT format;
        const char* list;
        const char* extract;
    } cases[] = {
        {"/a b/x.ZIP", T_FORMAT_ZIP, "\\unzip -l /a\\ b/x.ZIP",
         "\\unzip -o -q /a\\ b/x.ZIP -d /d\\ ir"},
        {"/x.tar", T_FORMAT_TAR, "\\tar -tvf /x.tar",
         "\\tar --no-same-permissions -xof /x.tar -C /d\\ ir"},
        {"/x.Tar.Gz", T_FORMAT_TAR_GZ, "\\tar -tvzf /x.Tar.Gz",
         "\\tar --no-same-permissions -xzof /x.Tar.Gz -C /d\\ ir"},
        {"/x.tgz", T_FORMAT_TAR_GZ, "\\tar -tvzf /x.tgz",
         "\\tar --no-same-permissions -xzof /x.tgz -C /d\\ ir"},
        {"/x.tar.bz2", T_FORMAT_TAR_BZ2, "\\tar -tvjf /x.tar.bz2",
         "\\tar --no-same-permissions -xjof /x.tar.bz2 -C /d\\ ir"},
        {"/x.tar.xz", T_FORMAT_TAR_XZ, "\\tar -tvJf /x.tar.xz",
         "\\tar --no-same-permissions -xJof /x.tar.xz -C /d\\ ir"},
    };
    // Extensions match in any case (.ZIP, .Tar.Gz). Spaces in paths are escaped with a backslash.
    // Compression picks tar's z, j or J in both the list and the extract line.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.format, formatOf(c.name));
        EXPECT_EQ(c.list, listLine(c.format, c.name));
        EXPECT_EQ(c.extract, extractLine(c.format, c.name, "/d ir"));
    }
    // A compressed file without .tar, a bare "zip" with no dot, and other archive kinds all give
    // T_FORMAT_NONE.
    for (const char* name : {"x.gz", "x.bz2", "x.xz", "zip", "x.tar.lz", "x.rar"})
        EXPECT_EQ(T_FORMAT_NONE, formatOf(name)) << name;
}
} // namespace

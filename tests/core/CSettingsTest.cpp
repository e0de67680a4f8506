/*
 * Tests the settings file of key=value lines in the folder CSettings uses: values set and saved
 * come back in a new CSettings, lines that are not a plain key and value are passed over, a
 * missing or unreadable file gives empty values, and a save that cannot create or replace the file
 * returns false, writes a message to stderr and leaves the old file as it was. The fixture points
 * the static folder at a temporary one for each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "CSettings.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
// The settings kept in a temporary folder for the test, the folder set
// before given back afterwards.
class CSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is static and shared by every CSettings, so later tests would keep this
        // test's folder unless TearDown put the old one back.
        m_before = CSettings::getFolder();
        CSettings::setFolder(m_dir.path());
    }
    void TearDown() override { CSettings::setFolder(m_before); }

    std::string file() const { return m_dir / CSettings::kFileName; }

    TempDir m_dir;
    std::string m_before;
};

TEST_F(CSettingsTest, WhatIsSavedIsReadBackAndNothingElseIsLeftInTheFolder)
{
    {
        CSettings settings;
        EXPECT_EQ("", settings.get("sort"));
        settings.set("sort", "size");
        settings.set("order", "descending");
        ASSERT_TRUE(settings.save());
    }
    // Keys come out sorted, order before sort, one key=value per line ending in a newline,
    // whatever order they were set in.
    EXPECT_EQ("order=descending\nsort=size\n", readFile(file()));
    {
        // Saved again with one value changed: the others stay.
        CSettings settings;
        EXPECT_EQ("size", settings.get("sort"));
        EXPECT_EQ("descending", settings.get("order"));
        settings.set("sort", "date");
        ASSERT_TRUE(settings.save());
    }
    EXPECT_EQ("date", CSettings().get("sort"));
    EXPECT_EQ("descending", CSettings().get("order"));
    // The temporary file became the file: no other name is left behind.
    EXPECT_EQ(std::vector<std::string>({CSettings::kFileName}), listDir(m_dir.path()));
    struct stat info;
    ASSERT_EQ(0, stat(file().c_str(), &info));
    // Masking with 0777 keeps only the permission bits: the saved file must be rw-r--r--.
    EXPECT_EQ(0644u, info.st_mode & 0777);
}

TEST_F(CSettingsTest, LinesThatAreNotKeyAndValueArePassedOver)
{
    // The garbage text is built with an explicit length of 9 so its NUL byte and the bytes after
    // it stay in the string.
    const struct
    {
        const char* what;
        std::string text;
        const char* sort;
        const char* order;
    } cases[] = {
        {"empty", "", "", ""},
        {"garbage", std::string("\x01\xff\x00zz\n==\n\n", 9), "", ""},
        {"spaces and a line end of another system", "  sort = size \r\norder=descending", "size",
         "descending"},
        {"cut in the middle of a key", "sort=date\nord", "date", ""},
        {"cut in the middle of a value", "sort=date\norder=desc", "date", "desc"},
        {"a key with a blank or a slash in it", "so rt=size\nsort/x=size\n", "", ""},
        {"the last of a key twice", "sort=size\nsort=name\n", "name", ""},
        {"unknown keys beside known ones", "colour=red\nsort=size\n", "size", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeFile(file(), c.text);
        const CSettings settings;
        EXPECT_EQ(c.sort, settings.get("sort"));
        EXPECT_EQ(c.order, settings.get("order"));
    }
}

TEST_F(CSettingsTest, AMissingOrUnreadableFileGivesNoValues)
{
    EXPECT_EQ("", CSettings().get("sort"));
    // A folder where the file should be cannot be read as one.
    makeDir(file());
    EXPECT_EQ("", CSettings().get("sort"));
}

TEST_F(CSettingsTest, AFileThatCannotBeWrittenIsReportedAndLosesNothing)
{
    // The saved value that each failing save below must leave untouched.
    writeFile(file(), "sort=size\n");
    // A folder of that name in the way: the new file cannot replace it.
    const std::string blocked = m_dir / "blocked";
    const std::string inTheWay = blocked + "/" + CSettings::kFileName;
    makeDir(blocked);
    // A folder holding a file, named like the settings file: the save can write in blocked but
    // cannot put its file under that name.
    makeDir(inTheWay);
    writeFile(inTheWay + "/inside");
    const struct
    {
        std::string folder;
        const char* message;
    } cases[] = {
        {m_dir / "missing", "CSettings::save: cannot create a file in "},
        // A file where the folder should be.
        {file(), "CSettings::save: cannot create a file in "},
        {blocked, "CSettings::save: cannot replace "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.folder);
        // Each case moves the folder; TearDown puts back the one from before the test.
        CSettings::setFolder(c.folder);
        CSettings settings;
        settings.set("sort", "date");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(settings.save());
        const std::string err = testing::internal::GetCapturedStderr();
        // find returning 0 means the message begins the captured output; a path or reason may
        // follow it.
        EXPECT_EQ(0u, err.find(c.message)) << err;
    }
    EXPECT_EQ("sort=size\n", readFile(file()));
    // Only the folder in the way remains in blocked: no temporary file was left after the failed
    // replace.
    EXPECT_EQ(std::vector<std::string>({CSettings::kFileName}), listDir(blocked));
}
} // namespace

/*
 * Checks that Listing_utils reads the sort order from the settings file and writes it back. For
 * each test the fixture points CSettings at a fresh temporary folder and restores the old folder
 * afterwards, so the file that is read is the one written here. One test feeds hand-written files;
 * the other saves each order and loads it again.
 */
#include <gtest/gtest.h>

#include <string>

#include "CSettings.h"
#include "Listing_utils.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
// Built as (sort, descending, showHidden); the cases show that Order() is by name, ascending, with
// hidden files shown.
typedef CFileLister::T_ORDER Order;

class ListingUtilsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_before = CSettings::getFolder();
        CSettings::setFolder(m_dir.path());
    }
    void TearDown() override { CSettings::setFolder(m_before); }

    TempDir m_dir;
    std::string m_before;
};

// Each key of the file stands on its own: a broken one gives its default,
// the others are kept.
TEST_F(ListingUtilsTest, TheFileGivesTheOrderAndTheDefaultsForWhatIsBroken)
{
    using S = CFileLister;
    // The cases share one file, each overwriting it, and only the first runs before any file
    // exists. Values must match exactly: "Size" falls back to name and "desc" to ascending.
    const struct
    {
        const char* text;
        Order order;
    } cases[] = {
        {nullptr, Order()},
        {"", Order()},
        {"sort=extension\norder=descending\nhidden=hidden\n",
         Order(S::T_SORT_EXTENSION, true, false)},
        {"sort=size\n", Order(S::T_SORT_SIZE, false, true)},
        {"sort=date\norder=descending\n", Order(S::T_SORT_DATE, true, true)},
        {"sort=Size\norder=descending\n", Order(S::T_SORT_NAME, true, true)},
        {"sort=sizes\nhidden=hidden\n", Order(S::T_SORT_NAME, false, false)},
        {"sort=date\norder=desc", Order(S::T_SORT_DATE, false, true)},
        {"sort=date\nhidden=no\n", Order(S::T_SORT_DATE, false, true)},
        {"\x7f\x45LF garbage\n\n=\n", Order()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text == nullptr ? "no file" : c.text);
        if (c.text != nullptr)
            writeFile(m_dir / CSettings::kFileName, c.text);
        EXPECT_TRUE(c.order == Listing_utils::loadOrder());
    }
}

TEST_F(ListingUtilsTest, AnOrderSavedIsTheOrderLoadedAndOtherKeysStay)
{
    writeFile(m_dir / CSettings::kFileName, "other=kept\n");
    // 4 sorts × 2 × 2 makes 16 round trips. The last one saves date, descending and shown, which
    // the final file must hold, with its keys in name order and other=kept untouched.
    for (int sort = 0; sort < 4; ++sort)
        for (const bool descending : {false, true})
            for (const bool showHidden : {false, true})
            {
                const Order saved =
                    Order(static_cast<CFileLister::T_SORT>(sort), descending, showHidden);
                ASSERT_TRUE(Listing_utils::saveOrder(saved));
                EXPECT_TRUE(saved == Listing_utils::loadOrder());
            }
    EXPECT_EQ("hidden=shown\norder=descending\nother=kept\nsort=date\n",
              readFile(m_dir / CSettings::kFileName));
    // The option names the change from the current order: Order() shows hidden files, so it offers
    // to hide them.
    EXPECT_EQ("Hide hidden files", Listing_utils::hiddenOption(Order()));
    EXPECT_EQ("Show hidden files",
              Listing_utils::hiddenOption(Order(CFileLister::T_SORT_NAME, false, false)));
}
} // namespace

// The grouping of items into command lines, as a table: the line limit with
// the destination counted in, the arguments of the started command with a
// pointer each (8 bytes on 64-bit, 4 on the device's 32-bit system) and the
// environment, and items that may not join.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCommandPlan.h"

namespace
{
std::vector<std::string> names(const std::size_t count)
{
    // "/aa", "/ab", ...: three bytes each.
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < count; ++i)
        paths.push_back(std::string("/") + static_cast<char>('a' + i / 26) +
                        static_cast<char>('a' + i % 26));
    return paths;
}

const std::size_t kLots = 1 << 20;

struct PlanCase
{
    const char* name;
    std::string words;
    std::vector<std::string> paths;
    std::size_t first;
    std::string destination;
    CCommandPlan::T_LIMITS limits;
    // Item that may not join the ones before it (none when past the end).
    std::size_t alone;
    std::size_t end;
};

void PrintTo(const PlanCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kLongDestination = "/d" + std::string(50, 'x');

const PlanCase kCases[] = {
    {"EverythingFits", "\\rm -rf --", names(5), 0, "", {kLots, kLots, 0, 8}, 99, 5},
    {"FromTheMiddle", "\\rm -rf --", names(5), 3, "", {kLots, kLots, 0, 8}, 99, 5},
    // "\cp -r --" (9) + 8 per "/s/aaaa" operand + " " and the destination
    // (53): two items take 78 bytes, three 86.
    {"TheDestinationCountsInTheLine",
     "\\cp -r --",
     {"/s/aaaa", "/s/bbbb", "/s/cccc"},
     0,
     kLongDestination,
     {85, kLots, 0, 8},
     99,
     2},
    {"TheDestinationFitsExactly",
     "\\cp -r --",
     {"/s/aaaa", "/s/bbbb", "/s/cccc"},
     0,
     kLongDestination,
     {86, kLots, 0, 8},
     99,
     3},
    // The started rm: a pointer ending the list (8), "rm", "-rf", "--"
    // (11 + 12 + 11), then 3 + 1 + 8 per path: 42 + 10 x 12 = 162.
    {"ShortPathsPay8BytesOfPointerEachOn64Bit",
     "\\rm -rf --",
     names(30),
     0,
     "",
     {kLots, 162, 0, 8},
     99,
     10},
    // On 32 bits: 4 + 7 + 8 + 7 = 26, then 8 per path: 17 fit in 162.
    {"AndFourOn32Bit", "\\rm -rf --", names(30), 0, "", {kLots, 162, 0, 4}, 99, 17},
    {"TheEnvironmentTakesItsShare", "\\rm -rf --", names(30), 0, "", {kLots, 162, 24, 8}, 99, 8},
    // The destination is an argument of the started command too: 8 + "cp",
    // "-r", "--" (33) + "/dest" (14) + 12 per path.
    {"TheDestinationIsAnArgument",
     "\\cp -r --",
     names(30),
     0,
     "/dest",
     {kLots, 41 + 14 + 5 * 12, 0, 8},
     99,
     5},
    {"AnItemOverTheLimitsGoesAlone",
     "\\rm -rf --",
     {"/averylongname", "/b"},
     0,
     "",
     {5, 5, 0, 8},
     99,
     1},
    {"AnItemThatMayNotJoinStartsTheNextCommand",
     "\\rm -rf --",
     names(5),
     0,
     "",
     {kLots, kLots, 0, 8},
     2,
     2},
};

class Plan : public testing::TestWithParam<PlanCase>
{
};

TEST_P(Plan, CoversTheItemsThatFitAndWritesTheirLine)
{
    const PlanCase& c = GetParam();
    const CCommandPlan::T_COMMAND command =
        CCommandPlan::next(c.words, c.paths, c.first, c.destination, c.limits,
                           [&](std::size_t i) { return i != c.alone; });
    EXPECT_EQ(c.first, command.first);
    EXPECT_EQ(c.end, command.end);
    std::string line = c.words;
    for (std::size_t i = c.first; i < c.end; ++i)
        line += " " + c.paths[i];
    if (!c.destination.empty())
        line += " " + c.destination;
    EXPECT_EQ(line, command.line);
    if (command.end > command.first + 1)
    {
        EXPECT_LE(command.line.size(), c.limits.lineBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(CommandPlan, Plan, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PlanCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CommandPlan, PathsAreEscapedAndTheSystemLimitsHoldTogether)
{
    const CCommandPlan::T_COMMAND command =
        CCommandPlan::next("\\mv --", {"/my file (1).txt", "-x"}, 0, "/",
                           CCommandPlan::systemLimits(), [](std::size_t) { return true; });
    EXPECT_EQ("\\mv -- /my\\ file\\ \\(1\\).txt \\-x /", command.line);
    EXPECT_EQ(2u, command.end);

    const CCommandPlan::T_LIMITS limits = CCommandPlan::systemLimits();
    EXPECT_EQ(sizeof(char*), limits.pointerBytes);
    EXPECT_LT(limits.lineBytes, 131072u) << "the kernel's limit on one argument";
    EXPECT_LE(limits.lineBytes + limits.environmentBytes, limits.argumentBytes);
    EXPECT_GE(limits.lineBytes, 32768u);
}
} // namespace

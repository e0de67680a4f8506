#include "CCommandPlan.h"

#include <algorithm>
#include <unistd.h>

#include "File_utils.h"

extern char** environ;

namespace
{
// The kernel's limit on one argument (MAX_ARG_STRLEN).
const std::size_t kMaxArgument = 131072;
// Room left for what the counts below do not see (the shell's own words,
// the program's name, alignment).
const std::size_t kMargin = 4096;

// Cost of one argument of the started command.
std::size_t argumentCost(const std::string& argument, const std::size_t pointerBytes)
{
    return argument.size() + 1 + pointerBytes;
}
} // namespace

CCommandPlan::T_LIMITS CCommandPlan::systemLimits()
{
    T_LIMITS limits;
    limits.pointerBytes = sizeof(char*);
    limits.environmentBytes = limits.pointerBytes;
    for (char** variable = environ; variable != NULL && *variable != NULL; ++variable)
        limits.environmentBytes +=
            std::char_traits<char>::length(*variable) + 1 + limits.pointerBytes;
    const long argMax = sysconf(_SC_ARG_MAX);
    const std::size_t all = argMax > 0 ? static_cast<std::size_t>(argMax) : kMaxArgument;
    limits.argumentBytes = all > kMargin ? all - kMargin : 0;
    // The line and the environment go to the shell together.
    const std::size_t room = limits.argumentBytes > limits.environmentBytes
                                 ? limits.argumentBytes - limits.environmentBytes
                                 : 0;
    limits.lineBytes = std::min(kMaxArgument - 1, room);
    return limits;
}

CCommandPlan::T_COMMAND CCommandPlan::next(const std::string& words,
                                           const std::vector<std::string>& paths,
                                           const std::size_t first, const std::string& destination,
                                           const T_LIMITS& limits,
                                           const std::function<bool(std::size_t)>& joins)
{
    T_COMMAND command;
    command.first = first;
    command.end = first;
    command.line = words;
    if (first >= paths.size())
        return command;
    const std::string tail =
        destination.empty() ? std::string() : " " + File_utils::shellEscape(destination);
    // What the started command gets besides the items: its words (without
    // the backslash that keeps the shell from aliases), the destination,
    // the environment and the pointer that ends the arguments.
    std::size_t arguments = limits.environmentBytes + limits.pointerBytes;
    std::vector<std::string> split = File_utils::splitWords(words);
    if (!split.empty() && !split[0].empty() && split[0][0] == '\\')
        split[0].erase(0, 1);
    for (std::size_t i = 0; i < split.size(); ++i)
        arguments += argumentCost(split[i], limits.pointerBytes);
    if (!destination.empty())
        arguments += argumentCost(destination, limits.pointerBytes);
    std::size_t line = words.size() + tail.size();

    for (std::size_t i = first; i < paths.size(); ++i)
    {
        const std::string operand = " " + File_utils::shellEscape(paths[i]);
        const std::size_t argument = argumentCost(paths[i], limits.pointerBytes);
        if (i > first && (!joins(i) || line + operand.size() > limits.lineBytes ||
                          arguments + argument > limits.argumentBytes))
            break;
        line += operand.size();
        arguments += argument;
        command.line += operand;
        command.end = i + 1;
    }
    command.line += tail;
    return command;
}

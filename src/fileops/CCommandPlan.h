#ifndef CCOMMANDPLAN_H
#define CCOMMANDPLAN_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Which items share one command line, and that line: the same command words
// with several operands, as many as the system's limits allow. Pure: it
// looks at nothing but its arguments.
//
// A line costs the system twice. It reaches "/bin/sh -c" as one argument,
// which must stay under the kernel's limit on one argument and, with the
// environment, under the limit on all arguments (ARG_MAX). The shell then
// starts the command with each word and operand as an argument of its own:
// its bytes, its terminating zero and a pointer to it (8 bytes on a 64-bit
// system, 4 on the device's 32-bit one), again with the environment, under
// ARG_MAX. Thousands of short paths cost far more there than in the line.
class CCommandPlan
{
public:
    struct T_LIMITS
    {
        // Longest command line, in bytes.
        std::size_t lineBytes;
        // ARG_MAX less a margin: room for the arguments and the environment
        // of the command that the shell starts.
        std::size_t argumentBytes;
        // What the environment takes of that room (its strings and their
        // pointers).
        std::size_t environmentBytes;
        // Size of one argument pointer.
        std::size_t pointerBytes;
    };

    struct T_COMMAND
    {
        std::string line;
        // The items [first, end) that the line covers.
        std::size_t first;
        std::size_t end;
    };

    // The limits of this system and process.
    static T_LIMITS systemLimits();

    // The command for the items from first on: words, then each escaped
    // path, then the escaped destination when there is one. joins(i) tells
    // whether item i may share the command of the items before it (it
    // raises no question, and goes the same way); an item always has its
    // own command when it alone is over the limits.
    static T_COMMAND next(const std::string& words, const std::vector<std::string>& paths,
                          const std::size_t first, const std::string& destination,
                          const T_LIMITS& limits, const std::function<bool(std::size_t)>& joins);
};

#endif

// The end-to-end tests need what run_e2e.sh sets up: an X server, the
// simulated memory card, and the variables that name the repository and the
// program. Started any other way, they say so instead of failing test after
// test on timeouts.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace
{
bool ready()
{
    const char* const display = getenv("DISPLAY");
    const char* const root = getenv("COMMANDER_ROOT");
    const char* const binary = getenv("COMMANDER_BINARY");
    const char* const artifacts = getenv("E2E_ARTIFACTS");
    std::string missing;
    if (display == NULL || *display == '\0')
        missing = "no X display (DISPLAY)";
    else if (root == NULL || access((std::string(root) + "/res/wy_scorpio.ttf").c_str(), R_OK) != 0)
        missing = "no repository with res/ (COMMANDER_ROOT)";
    else if (binary == NULL || access(binary, X_OK) != 0)
        missing = "no program to run (COMMANDER_BINARY)";
    else if (artifacts == NULL || *artifacts == '\0')
        missing = "no folder for screenshots (E2E_ARTIFACTS)";
    else if (access("/boot/local", W_OK) != 0)
        missing = "no memory card at /boot/local";
    if (missing.empty())
        return true;
    fprintf(stderr,
            "%s: %s; run the end-to-end tests through tests/e2e/run_e2e.sh BUILD_DIR, which "
            "starts Xvfb and mounts the simulated memory card\n",
            program_invocation_short_name, missing.c_str());
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!ready())
        return 1;
    return RUN_ALL_TESTS();
}

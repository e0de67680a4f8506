// Helper program of the execute tests. Started with a path, it sets SDL up
// as the file manager does and hands the path to File_utils::executeFile, so
// the program that executeFile restarts when the shell cannot be started is
// this one. Started without arguments (that restart), it writes its working
// directory and its argv[0] to the file named by EXEC_PROBE_MARKER and ends.
//
// With EXEC_PROBE_REMOVE_SELF set, it deletes its own file before the call,
// so the restart fails as well and executeFile returns: it then ends with
// kReturned.
#include <SDL.h>
#include <SDL_ttf.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "CResourceManager.h"
#include "File_utils.h"
#include "Globals.h"
#include "SDL_utils.h"

namespace
{
const int kReturned = 3;
const int kSetupFailed = 4;

int writeMarker(const char* argv0)
{
    const char* marker = getenv("EXEC_PROBE_MARKER");
    char cwd[PATH_MAX];
    if (marker == NULL || getcwd(cwd, sizeof(cwd)) == NULL)
        return kSetupFailed;
    FILE* out = fopen(marker, "w");
    if (out == NULL)
        return kSetupFailed;
    fprintf(out, "%s\n%s\n", cwd, argv0);
    fclose(out);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return writeMarker(argv[0]);

    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return kSetupFailed;
    Globals::g_screen = SDL_SetVideoMode(320, 240, 16, 0);
    if (Globals::g_screen == NULL || TTF_Init() == -1)
        return kSetupFailed;
    CResourceManager::instance();

    if (getenv("EXEC_PROBE_REMOVE_SELF") != NULL)
    {
        char self[PATH_MAX];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        if (length <= 0)
            return kSetupFailed;
        self[length] = '\0';
        if (unlink(self) != 0)
            return kSetupFailed;
    }
    File_utils::executeFile(argv[1], SDL_utils::hastalavista);
    // SDL is down by now; end at once, without exit-time handlers.
    fflush(stderr);
    _exit(kReturned);
}

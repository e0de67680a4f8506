// Which SDL drivers and image loaders the statically linked program carries.
// Compiled only into the static build (COMMANDER_STATIC in CMakeLists.txt).
//
// SDL 1.2 reaches its video and audio drivers through tables of fixed symbol
// names (X11_bootstrap, FBCON_bootstrap, ALSA_bootstrap, ...), and SDL_image
// reaches its loaders the same way (IMG_isJPG, IMG_LoadJPG_RW, ...). Linked
// against the static archives, every driver in those tables comes along with
// the libraries it needs. The definitions below are linked as object files,
// before any archive, so the linker never takes the archive members that hold
// the real ones: the program keeps SDL's framebuffer console and dummy video
// drivers, SDL's plain audio drivers, and SDL_image's PNG loader and its
// loaders that need no other library.
//
// The video drivers left out matter most. With no display and no framebuffer
// SDL tries X11, DGA, the framebuffer console and then libcaca's text mode,
// whose test for being usable always says yes. libcaca then looks for its
// display plugins with dlopen, which a static program cannot use, and falls
// back to drawing on the terminal through ncurses, of which Debian ships no
// static library: linked with that call left unresolved, the program jumps to
// address 0 instead of reporting "No available video device". Without these
// drivers the list ends with the dummy driver, which is only chosen when asked
// for, and SDL_SetVideoMode fails with SDL's message, as the program expects.
//
// Built with its own PNG reader in place of SDL_image (COMMANDER_OWN_TTF),
// the program links none of SDL_image's loaders.
#include <SDL.h>

namespace
{
// The layout of SDL 1.2's VideoBootStrap and AudioBootStrap records (private
// headers): a name, a description, a test for being usable and a constructor.
struct T_DRIVER
{
    const char* name;
    const char* desc;
    int (*available)(void);
    void* (*create)(int devindex);
};

int notAvailable(void)
{
    return 0;
}

void* noDevice(int)
{
    return NULL;
}

#ifndef COMMANDER_OWN_TTF
// SDL_image's start-up of a format library: -1 and the reason, as when the
// library is missing.
int cannotInit(const char* format)
{
    SDL_SetError("%s images are not supported by this build", format);
    return -1;
}

SDL_Surface* cannotLoad(const char* format)
{
    cannotInit(format);
    return NULL;
}
#endif
} // namespace

extern "C"
{
    // Video: X11 and its DGA extension, libcaca's text mode.
    T_DRIVER X11_bootstrap = {"x11", "X Window System (not in this build)", notAvailable, noDevice};
    T_DRIVER DGA_bootstrap = {"dga", "XFree86 DGA 2.0 (not in this build)", notAvailable, noDevice};
    T_DRIVER CACA_bootstrap = {"caca", "Color ASCII Art Library (not in this build)", notAvailable,
                               noDevice};
    // Audio: ALSA and PulseAudio (the program plays no sound).
    T_DRIVER ALSA_bootstrap = {"alsa", "ALSA PCM audio (not in this build)", notAvailable,
                               noDevice};
    T_DRIVER PULSE_bootstrap = {"pulse", "PulseAudio (not in this build)", notAvailable, noDevice};

#ifndef COMMANDER_OWN_TTF
    // Images: JPEG, TIFF and WebP, each of which needs its own library.
    int IMG_InitJPG(void)
    {
        return cannotInit("JPEG");
    }
    void IMG_QuitJPG(void) {}
    int IMG_isJPG(SDL_RWops*)
    {
        return 0;
    }
    SDL_Surface* IMG_LoadJPG_RW(SDL_RWops*)
    {
        return cannotLoad("JPEG");
    }

    int IMG_InitTIF(void)
    {
        return cannotInit("TIFF");
    }
    void IMG_QuitTIF(void) {}
    int IMG_isTIF(SDL_RWops*)
    {
        return 0;
    }
    SDL_Surface* IMG_LoadTIF_RW(SDL_RWops*)
    {
        return cannotLoad("TIFF");
    }

    int IMG_InitWEBP(void)
    {
        return cannotInit("WebP");
    }
    void IMG_QuitWEBP(void) {}
    int IMG_isWEBP(SDL_RWops*)
    {
        return 0;
    }
    SDL_Surface* IMG_LoadWEBP_RW(SDL_RWops*)
    {
        return cannotLoad("WebP");
    }
#endif
}

# Cross build for the device's processor: 32-bit little-endian MIPS Linux.
#
# The sysroot is named by COMMANDER_MIPSEL_SYSROOT, given as a cache variable
# (-DCOMMANDER_MIPSEL_SYSROOT=...) or in the environment, and the compilers by
# their prefix, COMMANDER_MIPSEL_PREFIX (Debian's mipsel-linux-gnu- by
# default). tools/configure_device_build.sh names the release 1 toolchain's
# (tools/make_device_toolchain.sh) for the device package;
# tools/make_mipsel_sysroot.sh builds a glibc sysroot from Debian packages for
# the dynamic build. A device vendor's own SDK sysroot can be named instead,
# as long as it holds the headers, libraries and pkg-config files of SDL 1.2,
# FreeType, FriBidi, libpng, HarfBuzz (or -DCOMMANDER_HARFBUZZ=OFF), SDL_image
# and SDL_ttf (or -DCOMMANDER_OWN_TTF=ON) and, for the tests, GoogleTest; for
# the static build (COMMANDER_STATIC) their static libraries and zlib's.
#
# Programs built here run on the build machine through qemu-user, so ctest runs
# the unit tests under emulation.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(CMAKE_LIBRARY_ARCHITECTURE mipsel-linux-gnu)

if(NOT COMMANDER_MIPSEL_SYSROOT AND DEFINED ENV{COMMANDER_MIPSEL_SYSROOT})
    set(COMMANDER_MIPSEL_SYSROOT "$ENV{COMMANDER_MIPSEL_SYSROOT}")
endif()
if(NOT COMMANDER_MIPSEL_SYSROOT)
    message(FATAL_ERROR
        "mipsel cross build: no sysroot given. Run tools/make_mipsel_sysroot.sh and pass "
        "the path it prints as -DCOMMANDER_MIPSEL_SYSROOT=<path> (or set the environment "
        "variable COMMANDER_MIPSEL_SYSROOT).")
endif()
get_filename_component(COMMANDER_MIPSEL_SYSROOT "${COMMANDER_MIPSEL_SYSROOT}" ABSOLUTE)
if(NOT IS_DIRECTORY "${COMMANDER_MIPSEL_SYSROOT}/usr/include")
    message(FATAL_ERROR
        "mipsel cross build: the sysroot '${COMMANDER_MIPSEL_SYSROOT}' does not exist or has "
        "no usr/include. Create it with tools/make_mipsel_sysroot.sh or name another one "
        "with COMMANDER_MIPSEL_SYSROOT.")
endif()
set(COMMANDER_MIPSEL_SYSROOT "${COMMANDER_MIPSEL_SYSROOT}" CACHE PATH "Sysroot of the mipsel cross build")
# The toolchain file is read again for every try_compile project, which does not
# see this project's cache: hand the sysroot on through the environment too.
set(ENV{COMMANDER_MIPSEL_SYSROOT} "${COMMANDER_MIPSEL_SYSROOT}")

# The compilers: Debian's by default; another toolchain's by its prefix, given
# like the sysroot (e.g. -DCOMMANDER_MIPSEL_PREFIX=/opt/sdk/bin/mipsel-linux-).
if(NOT COMMANDER_MIPSEL_PREFIX AND DEFINED ENV{COMMANDER_MIPSEL_PREFIX})
    set(COMMANDER_MIPSEL_PREFIX "$ENV{COMMANDER_MIPSEL_PREFIX}")
endif()
if(NOT COMMANDER_MIPSEL_PREFIX)
    set(COMMANDER_MIPSEL_PREFIX mipsel-linux-gnu-)
endif()
set(COMMANDER_MIPSEL_PREFIX "${COMMANDER_MIPSEL_PREFIX}" CACHE STRING "Prefix of the mipsel compilers")
set(ENV{COMMANDER_MIPSEL_PREFIX} "${COMMANDER_MIPSEL_PREFIX}")
set(CMAKE_C_COMPILER ${COMMANDER_MIPSEL_PREFIX}gcc)
set(CMAKE_CXX_COMPILER ${COMMANDER_MIPSEL_PREFIX}g++)
set(CMAKE_SYSROOT "${COMMANDER_MIPSEL_SYSROOT}")

set(CMAKE_FIND_ROOT_PATH "${COMMANDER_MIPSEL_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must read only the sysroot's .pc files and prefix their paths with it.
set(ENV{PKG_CONFIG_LIBDIR}
    "${COMMANDER_MIPSEL_SYSROOT}/usr/lib/mipsel-linux-gnu/pkgconfig:${COMMANDER_MIPSEL_SYSROOT}/usr/lib/pkgconfig:${COMMANDER_MIPSEL_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${COMMANDER_MIPSEL_SYSROOT}")
unset(ENV{PKG_CONFIG_PATH})

# How the emulator finds the mipsel libraries (none for a static build). With a glibc sysroot, qemu runs
# the sysroot's dynamic loader, which is given the sysroot's library folders:
# every other path the program uses is then the build machine's own, as on the
# device. qemu's -L option would map every absolute path onto the sysroot
# first, so that "/" lists the sysroot's root and its etc, usr or var hide the
# build machine's. -L remains the fallback for a sysroot without glibc's loader.
find_program(COMMANDER_QEMU_MIPSEL NAMES qemu-mipsel-static qemu-mipsel NO_CMAKE_FIND_ROOT_PATH)
# The processor qemu emulates (COMMANDER_QEMU_CPU, e.g. 4Kc: MIPS32 release 1
# without a floating-point unit, the oldest devices' core); qemu's own
# default otherwise.
if(NOT COMMANDER_QEMU_CPU AND DEFINED ENV{COMMANDER_QEMU_CPU})
    set(COMMANDER_QEMU_CPU "$ENV{COMMANDER_QEMU_CPU}")
endif()
set(ENV{COMMANDER_QEMU_CPU} "${COMMANDER_QEMU_CPU}")
set(_commander_qemu "${COMMANDER_QEMU_MIPSEL}")
if(COMMANDER_QEMU_MIPSEL AND COMMANDER_QEMU_CPU)
    list(APPEND _commander_qemu -cpu "${COMMANDER_QEMU_CPU}")
endif()
if(NOT COMMANDER_QEMU_MIPSEL)
    message(WARNING "mipsel cross build: qemu-mipsel-static not found; the tests cannot run here.")
elseif(COMMANDER_STATIC)
    # A static program needs no loader and no library: qemu runs it alone.
    set(CMAKE_CROSSCOMPILING_EMULATOR "${_commander_qemu}")
elseif(EXISTS "${COMMANDER_MIPSEL_SYSROOT}/lib/ld.so.1")
    # Folders holding shared libraries, the multiarch ones first. Some libraries
    # carry an absolute RUNPATH into the sysroot (pulseaudio's), so subfolders count.
    file(GLOB_RECURSE _commander_libs LIST_DIRECTORIES false
        "${COMMANDER_MIPSEL_SYSROOT}/lib/lib*.so*" "${COMMANDER_MIPSEL_SYSROOT}/usr/lib/lib*.so*")
    set(_commander_libdirs
        "${COMMANDER_MIPSEL_SYSROOT}/lib/mipsel-linux-gnu" "${COMMANDER_MIPSEL_SYSROOT}/usr/lib/mipsel-linux-gnu"
        "${COMMANDER_MIPSEL_SYSROOT}/lib" "${COMMANDER_MIPSEL_SYSROOT}/usr/lib")
    foreach(_commander_lib IN LISTS _commander_libs)
        get_filename_component(_commander_dir "${_commander_lib}" DIRECTORY)
        list(APPEND _commander_libdirs "${_commander_dir}")
    endforeach()
    list(REMOVE_DUPLICATES _commander_libdirs)
    list(JOIN _commander_libdirs ":" _commander_libpath)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${_commander_qemu};${COMMANDER_MIPSEL_SYSROOT}/lib/ld.so.1;--library-path;${_commander_libpath}")
else()
    set(CMAKE_CROSSCOMPILING_EMULATOR "${_commander_qemu};-L;${COMMANDER_MIPSEL_SYSROOT}")
endif()

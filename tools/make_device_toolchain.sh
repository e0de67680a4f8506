#!/usr/bin/env bash
# Builds the toolchain for the oldest devices: every instruction MIPS32
# release 1 (-march=mips32), no floating-point unit (-msoft-float), the C
# library one that serves Linux 2.6 kernels (musl), everything static.
# Everything comes from Debian 12's source packages, fetched with
# `apt-get source` through a private apt configuration (its own sources list
# with a deb-src line, its own package lists and cache), so the machine's apt
# and dpkg set-up stay as they are.
#
#   tools/make_device_toolchain.sh
#
# The compilers are Debian's mipsel cross compilers (gcc 12.2.0), driven by a
# specs file that puts musl's headers, start files and libraries in place of
# glibc's. What those compilers bring for mipsel (libgcc, libstdc++) is
# release 2 with hardware floating point, so the same gcc 12.2.0 source
# builds them again here: gcc's folder is configured for mipsel-linux-musl
# with --with-arch=mips32 --with-float=soft and only the few headers libgcc
# needs are generated (no compiler is built), then libgcc (without its
# fixed-point routines) and libstdc++-v3 (static, without precompiled
# headers, the filesystem TS or documents) are configured and built with the
# existing compilers. Then zlib, libpng, libjpeg-turbo (without its SIMD code
# and without the TurboJPEG API), giflib, FreeType, FriBidi, HarfBuzz (its
# single-file build, with FreeType, no glib) and SDL 1.2 (the framebuffer
# console and dummy video drivers only), with pkg-config files, and GoogleTest
# for the unit tests. SDL_image and SDL_ttf are not among them: the device's
# program draws its texts and reads its images with its own small layer over
# FreeType, libpng, libjpeg and giflib.
#
# A cold run on a 2-core x86-64 machine (Xeon, December 2026), beside other
# builds (load average about 4), took 384 s of CPU time (user and system)
# and 493 s of wall time (5 to 6 minutes on a quiet machine), step by step in
# CPU seconds: fetching the sources 2, musl 41, unpacking gcc 15, gcc's
# headers 49, libgcc 17, libstdc++ 100, zlib 3, libpng 17, libjpeg-turbo 13,
# giflib 1, FreeType 26, FriBidi 7, HarfBuzz 37, SDL 23, GoogleTest 18;
# installing the host packages adds about 10 s of CPU and 15 to 30 s of wall
# time. Each step logs its wall and CPU seconds on standard error.
#
# The result lives in ${XDG_CACHE_HOME:-$HOME/.cache}/commander/device-toolchain-<FORMAT>:
#   bin/mipsel-linux-musl-gcc, -g++, -ar, ...   the compilers and tools
#   sysroot/usr/{include,lib}                   musl, libstdc++, the libraries
#   lib/gcc/                                    libgcc and the crt files
#   lib/musl.specs                              what the compilers are given
#   licenses/                                   the licences of what a program links
# It is built in a folder next to it and renamed into place at the end, and
# a second run does nothing. The last line on standard output is its path.
set -euo pipefail

# Bump when what the toolchain holds or how it is built changes.
FORMAT=4
TRIPLE=mipsel-linux-musl
CROSS=mipsel-linux-gnu-
GCC_VERSION=12
ARCH_FLAGS="-march=mips32 -msoft-float"
SOURCES=(musl gcc-12 zlib libpng1.6 libjpeg-turbo giflib freetype fribidi harfbuzz libsdl1.2
    googletest)
HOST_PACKAGES=(g++-mipsel-linux-gnu dpkg-dev xz-utils bzip2 make libgmp-dev libmpfr-dev libmpc-dev
    flex bison pkg-config cmake qemu-user-static)
JOBS=2

HOME="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/commander"
PREFIX="$CACHE/device-toolchain-$FORMAT"
STAMP="$PREFIX/.complete"

log() { echo "make_device_toolchain: $*" >&2; }
# The files this script brings along (musl's string routines, their check).
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ -f "$STAMP" ]; then
    echo "$PREFIX"
    exit 0
fi

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
missing=()
for pkg in "${HOST_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    log "installing ${missing[*]}"
    as_root apt-get update -qq >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >&2
fi

mkdir -p "$CACHE"
exec 9>"$CACHE/.device-toolchain-$FORMAT.lock"
flock 9
if [ -f "$STAMP" ]; then
    echo "$PREFIX"
    exit 0
fi

# Everything is built in WORK, which ends up as PREFIX. The sources and the
# finished steps are kept in WORK between interrupted runs (each step leaves a
# stamp), so a run that was stopped goes on where it was.
WORK="$CACHE/.device-toolchain-$FORMAT.work"
T="$WORK/toolchain"
S="$T/sysroot"
mkdir -p "$WORK/src" "$WORK/build" "$T/bin" "$T/lib/gcc" "$T/licenses" "$S/usr/include" "$S/usr/lib"
BUILD="$WORK/build"
start_all=$(date +%s)

step_done() { [ -f "$WORK/done.$1" ]; }
# Sets cpu to the seconds of CPU (user and system) the finished children of
# this shell have used. `times` runs in this shell: a pipe or a command
# substitution would ask a new process, whose children have used nothing.
cpu_seconds() {
    times >"$WORK/.times"
    cpu=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } }
        END { printf "%d", t }' "$WORK/.times")
}
# step NAME FUNCTION: runs it unless done, with its output in WORK/NAME.log.
# It runs in a subshell of its own with errexit on: a function called as the
# condition of an if would run with errexit off, and its failures unseen.
step() {
    local name=$1 started status
    shift
    step_done "$name" && return 0
    log "$name ..."
    started=$(date +%s)
    cpu_seconds
    local cpu_before=$cpu
    set +e
    (
        set -e
        "$@"
    ) >"$WORK/$name.log" 2>&1
    status=$?
    set -e
    if [ "$status" -ne 0 ]; then
        log "$name failed; the last lines of $WORK/$name.log:"
        tail -n 30 "$WORK/$name.log" >&2
        exit 1
    fi
    cpu_seconds
    log "$name took $(($(date +%s) - started)) s, $((cpu - cpu_before)) s of CPU"
    touch "$WORK/done.$name"
}

# --- the sources ----------------------------------------------------------------
fetch() {
    local apt="$WORK/apt"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts"
    cat >"$apt/apt.conf" <<EOF
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/parts";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
Dir::Cache::archives "$apt/cache/archives";
APT::Sandbox::User "root";
EOF
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
        >"$apt/sources.list"
    APT_CONFIG="$apt/apt.conf" apt-get update -qq
    (cd "$WORK/src" && APT_CONFIG="$apt/apt.conf" apt-get source --download-only -qq "${SOURCES[@]}")
    rm -rf "$apt/lists" "$apt/cache"
}

# unpack NAME: Debian's source of NAME with Debian's patches, in BUILD/NAME.
unpack() {
    local dsc
    dsc=$(ls "$WORK/src/$1"_*.dsc)
    rm -rf "$BUILD/$1"
    dpkg-source --no-check -x "$dsc" "$BUILD/$1" >/dev/null
}

# --- the C library and the compilers' specs --------------------------------------------
musl() {
    unpack musl
    cd "$BUILD/musl"
    # Its portable memcpy and memcmp go a byte (or a shifted word) at a time
    # where the source is unaligned; MIPS reads such words with lwl/lwr.
    [ ! -d src/string/mips ] || { echo "musl has MIPS string routines of its own now"; return 1; }
    cp "$HERE/device_toolchain/memcpy.c" "$HERE/device_toolchain/memcmp.c" src/string/
    ./configure --target=$TRIPLE --prefix=/usr --disable-shared CROSS_COMPILE=$CROSS \
        CC=${CROSS}gcc-$GCC_VERSION CFLAGS="$ARCH_FLAGS -O2"
    make -j$JOBS
    make DESTDIR="$S" install
    # The kernel's headers: SDL's framebuffer driver includes linux/fb.h and
    # friends (without them its configure drops that driver silently).
    cp -a /usr/mipsel-linux-gnu/include/{linux,asm,asm-generic,mtd,video} "$S/usr/include/"
    cp COPYRIGHT "$T/licenses/musl.COPYRIGHT"
}

# The specs file: musl's headers before the compiler's own, its start files,
# the libgcc built here, and nothing from the machine's glibc.
specs() {
    cat >"$T/lib/musl.specs" <<EOF
%rename cpp_options old_cpp_options

*cpp_options:
-nostdinc -isystem $S/usr/include -isystem include%s %(old_cpp_options)

*cc1:
%(cc1_cpu) -nostdinc -isystem $S/usr/include -isystem include%s

*link_libgcc:
-L$S/usr/lib -L$T/lib/gcc

*libgcc:
$T/lib/gcc/libgcc.a $T/lib/gcc/libgcc_eh.a

*startfile:
$S/usr/lib/crt1.o $S/usr/lib/crti.o $T/lib/gcc/crtbeginT.o

*endfile:
$T/lib/gcc/crtend.o $S/usr/lib/crtn.o

*link:
-nostdlib -static %{rdynamic:-export-dynamic}

EOF
    local tool
    # C++ headers before the C ones, as libstdc++'s wrappers of the C headers need.
    cat >"$T/bin/$TRIPLE-gcc" <<EOF
#!/bin/sh
exec ${CROSS}gcc-$GCC_VERSION $ARCH_FLAGS -static -specs="$T/lib/musl.specs" "\$@"
EOF
    cat >"$T/bin/$TRIPLE-g++" <<EOF
#!/bin/sh
exec ${CROSS}g++-$GCC_VERSION $ARCH_FLAGS -static -specs="$T/lib/musl.specs" -nostdinc++ \\
    -isystem "$S/usr/include/c++/$GCC_VERSION" -isystem "$S/usr/include/c++/$GCC_VERSION/$TRIPLE" "\$@"
EOF
    chmod 0755 "$T/bin/$TRIPLE-gcc" "$T/bin/$TRIPLE-g++"
    ln -sf "$TRIPLE-gcc" "$T/bin/$TRIPLE-cc"
    ln -sf "$TRIPLE-g++" "$T/bin/$TRIPLE-c++"
    for tool in ar as ld nm objcopy objdump ranlib readelf strip strings; do
        ln -sf "$(command -v ${CROSS}$tool)" "$T/bin/$TRIPLE-$tool"
    done
}

# --- libgcc and libstdc++ from gcc's source -------------------------------------
gcc_source() {
    local orig inner
    rm -rf "$BUILD/gcc"
    mkdir -p "$BUILD/gcc"
    orig=$(ls "$WORK/src"/gcc-${GCC_VERSION}_*.orig.tar.*)
    inner=$(tar -tf "$orig" | grep '/gcc-.*-dfsg\.tar\.xz$')
    tar -xf "$orig" -C "$BUILD/gcc" "$inner"
    # The languages and libraries not built here stay packed, but for the
    # files the configure scripts and gcc's header generators read.
    tar -xJf "$BUILD/gcc/$inner" -C "$BUILD/gcc" --strip-components=1 \
        --exclude='*/testsuite/*' --exclude='*/gcc/ada/*' --exclude='*/libgo/*' \
        --exclude='*/libphobos/*' --exclude='*/libgfortran/*' --exclude='*/gnattools/*'
    tar -xJf "$BUILD/gcc/$inner" -C "$BUILD/gcc" --strip-components=1 --wildcards \
        '*/libiberty/testsuite/*' '*/libstdc++-v3/testsuite/Makefile.*' \
        '*/libstdc++-v3/testsuite/*.in' '*/libstdc++-v3/testsuite/lib/*'
    rm -rf "$BUILD/gcc/$(dirname "$inner")"
}

# gcc's folder configured for the target, and only what libgcc reads from it:
# config.h, tm.h, the machine modes, options.h, the constants and libgcc.mvars (which
# would ask for a built compiler: -o tells make to take it as there). Their
# generators need the build machine's libiberty, not its libcpp.
gcc_headers() {
    local obj="$BUILD/gcc-obj"
    rm -rf "$obj"
    mkdir -p "$obj"
    cd "$obj"
    "$BUILD/gcc/configure" --target=$TRIPLE --prefix=/usr --with-sysroot="$S" \
        --with-arch=mips32 --with-float=soft --disable-multilib --enable-languages=c,c++ \
        --disable-bootstrap --disable-nls --disable-shared --disable-lto --without-isl \
        --without-zstd --disable-libsanitizer --disable-libquadmath --disable-libgomp \
        --disable-libssp --disable-libatomic --disable-libitm --disable-libvtv
    make -j$JOBS configure-gcc all-build-libiberty
    make -C gcc -j$JOBS -o xgcc -o specs libgcc.mvars config.h tconfig.h tm.h tm_p.h \
        bconfig.h insn-modes.h insn-modes-inline.h options.h insn-constants.h version.h
    mkdir -p gcc/include
}

target_env() {
    CC="${CROSS}gcc-$GCC_VERSION $ARCH_FLAGS -static -specs=$T/lib/musl.specs"
    CXX="${CROSS}g++-$GCC_VERSION $ARCH_FLAGS -static -specs=$T/lib/musl.specs -nostdinc++"
    TOOLS=(AR=${CROSS}ar RANLIB=${CROSS}ranlib NM=${CROSS}nm LD=${CROSS}ld AS=${CROSS}as
        OBJDUMP=${CROSS}objdump)
}

libgcc() {
    target_env
    local obj="$BUILD/gcc-obj/$TRIPLE/libgcc"
    rm -rf "$obj"
    mkdir -p "$obj"
    cd "$obj"
    # No fixed-point arithmetic (_Fract, _Accum): its routines would be two
    # thirds of libgcc, and nothing here uses them.
    "$BUILD/gcc/libgcc/configure" --host=$TRIPLE --build="$(gcc -dumpmachine)" --target=$TRIPLE \
        --prefix=/usr --disable-shared --disable-multilib --enable-languages=c,c++ \
        libgcc_cv_fixed_point=no CC="$CC" CFLAGS="-O2" "${TOOLS[@]}"
    make -j$JOBS GCC_FOR_TARGET="$CC" enable_shared=no \
        libgcc.a libgcc_eh.a crtbegin.o crtbeginT.o crtend.o
    cp libgcc.a libgcc_eh.a crtbegin.o crtbeginT.o crtend.o "$T/lib/gcc/"
    cp "$BUILD/gcc/COPYING3" "$T/licenses/gcc.COPYING3"
    cp "$BUILD/gcc/COPYING.RUNTIME" "$T/licenses/gcc.COPYING.RUNTIME"
}

libstdcxx() {
    target_env
    local obj="$BUILD/gcc-obj/$TRIPLE/libstdc++-v3"
    rm -rf "$obj"
    mkdir -p "$obj"
    cd "$obj"
    "$BUILD/gcc/libstdc++-v3/configure" --host=$TRIPLE --build="$(gcc -dumpmachine)" \
        --target=$TRIPLE --prefix=/usr --with-gxx-include-dir=/usr/include/c++/$GCC_VERSION \
        --disable-shared --disable-multilib --disable-nls --disable-libstdcxx-pch \
        --disable-libstdcxx-filesystem-ts CC="$CC" CXX="$CXX" CFLAGS="-O2" CXXFLAGS="-O2" \
        "${TOOLS[@]}"
    make -j$JOBS
    make DESTDIR="$S" install
    rm -f "$S"/usr/lib/*.la "$S"/usr/lib/*-gdb.py
}

# --- the libraries --------------------------------------------------------------
lib_env() {
    export PATH="$T/bin:$PATH"
    export PKG_CONFIG_LIBDIR="$S/usr/lib/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$S"
    unset PKG_CONFIG_PATH
    export CC=$TRIPLE-gcc CXX=$TRIPLE-g++ AR=$TRIPLE-ar RANLIB=$TRIPLE-ranlib STRIP=$TRIPLE-strip
    export CFLAGS="-O2" CXXFLAGS="-O2"
}
# autotools ARGS...: configure (static, into the sysroot), build, install.
# Older packages' config.sub knows no musl: gcc's takes its place, as
# Debian's builds take autotools-dev's.
autotools() {
    find . -name config.sub -exec cp "$BUILD/gcc/config.sub" {} \;
    find . -name config.guess -exec cp "$BUILD/gcc/config.guess" {} \;
    ./configure --host=$TRIPLE --build="$(gcc -dumpmachine)" --prefix=/usr \
        --disable-shared --enable-static "$@"
    make -j$JOBS
    make DESTDIR="$S" install
    rm -f "$S"/usr/lib/*.la
}

zlib() {
    lib_env
    unpack zlib
    cd "$BUILD/zlib"
    CHOST=$TRIPLE ./configure --static --prefix=/usr
    make -j$JOBS libz.a
    make DESTDIR="$S" install
    if [ -f LICENSE ]; then cp LICENSE "$T/licenses/zlib.LICENSE"; else sed -n '/^  (C) /,/madler@/p' zlib.h >"$T/licenses/zlib.LICENSE"; fi
}

libpng() {
    lib_env
    unpack libpng1.6
    cd "$BUILD/libpng1.6"
    # No MIPS SIMD code (MSA is not in release 1).
    CPPFLAGS="-I$S/usr/include" LDFLAGS="-L$S/usr/lib" \
        autotools --disable-hardware-optimizations --disable-mips-msa --without-binconfigs
    cp LICENSE "$T/licenses/libpng.LICENSE"
}

# libjpeg-turbo's libjpeg (the libjpeg 6.2 interface) as a static library
# only: its SIMD code is for MIPS DSPr2 at best, which release 1 lacks, and
# its command-line programs and the TurboJPEG library are not needed.
libjpeg() {
    lib_env
    unpack libjpeg-turbo
    local src="$BUILD/libjpeg-turbo" obj="$BUILD/libjpeg-turbo/build"
    cmake -S "$src" -B "$obj" -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=mipsel \
        -DCMAKE_C_COMPILER="$T/bin/$TRIPLE-gcc" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR=/usr/lib \
        -DCMAKE_INSTALL_INCLUDEDIR=/usr/include -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DREQUIRE_SIMD=OFF
    cmake --build "$obj" -j$JOBS --target jpeg-static
    cp "$obj/libjpeg.a" "$S/usr/lib/"
    cp "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$obj/jconfig.h" "$S/usr/include/"
    cp "$obj/pkgscripts/libjpeg.pc" "$S/usr/lib/pkgconfig/"
    grep -q '^libdir=/usr/lib$' "$S/usr/lib/pkgconfig/libjpeg.pc" || {
        echo "libjpeg.pc names another library folder than /usr/lib"
        return 1
    }
    cp "$src/LICENSE.md" "$T/licenses/libjpeg-turbo.LICENSE.md"
    cp "$src/README.ijg" "$T/licenses/libjpeg-turbo.README.ijg"
}

# giflib's library from its C files (its Makefile would build the shared one
# and the utilities too), with a pkg-config file of our own.
giflib() {
    lib_env
    unpack giflib
    cd "$BUILD/giflib"
    local sources c
    # The library's files as its Makefile lists them (over several lines).
    # shellcheck disable=SC2016 # make expands $(SOURCES), not the shell
    sources=$(printf 'print-sources:\n\t@echo $(SOURCES)\n' | make -s -f Makefile -f - print-sources)
    [ -n "$sources" ] || { echo "giflib's Makefile lists no SOURCES"; return 1; }
    rm -f ./*.o
    for c in $sources; do
        $CC $CFLAGS -Wall -c "$c" -o "${c%.c}.o"
    done
    # shellcheck disable=SC2046
    $AR rcs "$S/usr/lib/libgif.a" $(for c in $sources; do echo "${c%.c}.o"; done)
    cp gif_lib.h "$S/usr/include/"
    local version
    version=$(awk '/#define GIFLIB_MAJOR/ { a = $3 } /#define GIFLIB_MINOR/ { b = $3 }
        /#define GIFLIB_RELEASE/ { c = $3 } END { printf "%s.%s.%s", a, b, c }' gif_lib.h)
    cat >"$S/usr/lib/pkgconfig/gif.pc" <<EOF
prefix=/usr
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: giflib
Description: GIF reading and writing library
Version: $version
Libs: -L\${libdir} -lgif
Cflags: -I\${includedir}
EOF
    cp COPYING "$T/licenses/giflib.COPYING"
}

freetype() {
    lib_env
    unpack freetype
    cd "$BUILD/freetype"
    autotools --with-zlib=yes --with-png=yes --with-bzip2=no --with-brotli=no --with-harfbuzz=no
    cp LICENSE.TXT "$T/licenses/freetype.LICENSE.TXT"
    [ ! -f docs/FTL.TXT ] || cp docs/FTL.TXT "$T/licenses/freetype.FTL.TXT"
}

fribidi() {
    lib_env
    unpack fribidi
    cd "$BUILD/fribidi"
    autotools --disable-docs
    cp COPYING "$T/licenses/fribidi.COPYING"
}

# HarfBuzz's single-file build with FreeType and without glib, as the
# desktop's shapes names (the desktop's is Debian's libharfbuzz, this version).
harfbuzz() {
    lib_env
    unpack harfbuzz
    cd "$BUILD/harfbuzz/src"
    $CXX -O2 -std=c++11 -fno-exceptions -fno-rtti -fno-threadsafe-statics -DHAVE_FREETYPE=1 \
        -DHAVE_PTHREAD=1 -I"$S/usr/include/freetype2" -c harfbuzz.cc -o harfbuzz.o
    $AR rcs "$S/usr/lib/libharfbuzz.a" harfbuzz.o
    mkdir -p "$S/usr/include/harfbuzz"
    cp hb.h hb-*.h "$S/usr/include/harfbuzz/"
    rm -f "$S"/usr/include/harfbuzz/hb-{glib,gobject,icu,graphite2,coretext,directwrite,gdi,uniscribe,cairo}*.h
    local version
    version=$(sed -n 's/^#define HB_VERSION_STRING "\(.*\)"/\1/p' hb-version.h)
    cat >"$S/usr/lib/pkgconfig/harfbuzz.pc" <<EOF
prefix=/usr
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: harfbuzz
Description: HarfBuzz text shaping library
Version: $version
Requires.private: freetype2
Libs: -L\${libdir} -lharfbuzz
Libs.private: -lm
Cflags: -I\${includedir}/harfbuzz
EOF
    cp ../COPYING "$T/licenses/harfbuzz.COPYING"
}

# SDL 1.2 with the framebuffer console and the dummy video drivers, no audio,
# no joystick, no CD, no dynamic loading.
sdl() {
    lib_env
    unpack libsdl1.2
    cd "$BUILD/libsdl1.2"
    autotools --disable-audio --disable-joystick --disable-cdrom --disable-loadso \
        --disable-video-x11 --disable-dga --disable-video-dga --disable-video-directfb \
        --disable-video-svga --disable-video-ggi --disable-video-aalib --disable-video-caca \
        --disable-video-opengl --disable-input-tslib --disable-pulseaudio --disable-esd \
        --disable-arts --disable-nas --disable-alsa --disable-assembly --disable-rpath \
        --enable-video-fbcon --enable-video-dummy
    grep -q '^#define SDL_VIDEO_DRIVER_FBCON 1' include/SDL_config.h || {
        echo "SDL's configure left out the framebuffer driver"
        return 1
    }
    cp COPYING "$T/licenses/SDL.COPYING"
}

# GoogleTest (without GoogleMock), for the unit tests built as the device's
# program is.
googletest() {
    lib_env
    unpack googletest
    cmake -S "$BUILD/googletest" -B "$BUILD/googletest/build" -DCMAKE_SYSTEM_NAME=Linux \
        -DCMAKE_SYSTEM_PROCESSOR=mipsel -DCMAKE_C_COMPILER="$T/bin/$TRIPLE-gcc" \
        -DCMAKE_CXX_COMPILER="$T/bin/$TRIPLE-g++" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
    cmake --build "$BUILD/googletest/build" -j$JOBS
    DESTDIR="$S" cmake --install "$BUILD/googletest/build"
}

# A C++ program with exceptions, floating point and threads, and the check of
# musl's string routines against byte-wise ones, linked and run on a release 1
# core: the toolchain is whole.
smoke() {
    cat >"$BUILD/smoke.cpp" <<'EOF'
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
int main(int argc, char**)
{
    std::string text;
    try { throw std::runtime_error("caught"); } catch (const std::exception& e) { text = e.what(); }
    double half = argc / 2.0;
    std::thread worker([&] { text += " in a thread"; });
    worker.join();
    std::printf("%s %g\n", text.c_str(), half + 1.25);
    return text == "caught in a thread" ? 0 : 1;
}
EOF
    "$T/bin/$TRIPLE-g++" -O2 -std=c++17 -pthread "$BUILD/smoke.cpp" -o "$BUILD/smoke"
    "$T/bin/$TRIPLE-gcc" -O2 -fno-builtin "$HERE/device_toolchain/string_check.c" \
        -o "$BUILD/string_check"
    [ "$(qemu-mipsel-static -cpu 4Kc "$BUILD/smoke")" = "caught in a thread 1.75" ]
    [ "$(qemu-mipsel-static -cpu 4Kc "$BUILD/string_check")" = "ok" ]
}

step fetch fetch
step musl musl
step specs specs
step gcc-source gcc_source
step gcc-headers gcc_headers
step libgcc libgcc
step libstdc++ libstdcxx
step zlib zlib
step libpng libpng
step libjpeg libjpeg
step giflib giflib
step freetype freetype
step fribidi fribidi
step harfbuzz harfbuzz
step sdl sdl
step googletest googletest
step smoke smoke

# The paths written into the specs, the wrappers and the pkg-config files
# point into WORK: rewrite them for the final place, then move it there.
cpu_seconds
grep -rlF "$T" "$T/bin" "$T/lib/musl.specs" | xargs sed -i "s#$T#$PREFIX#g"
rm -rf "$PREFIX"
mv "$T" "$PREFIX"
rm -rf "$WORK"
touch "$STAMP"
log "ready in $PREFIX after $(($(date +%s) - start_all)) s, $cpu s of CPU"
echo "$PREFIX"

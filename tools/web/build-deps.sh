#!/usr/bin/env bash
# Builds the libraries the browser build links against, for WebAssembly, from Debian's own
# source packages: SDL2, SDL2_mixer (WAV only), Bullet, SQLite; Dear ImGui is compiled with the
# game. Everything lands in one cache folder (default .cache/web-deps) with a stamp per library,
# so later runs reuse what is built. Nothing is downloaded but Debian's sources.
#
#   tools/web/build-deps.sh [CACHE_DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cache=${1:-$root/.cache/web-deps}
src=$cache/src
prefix=$cache/prefix
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
mkdir -p "$src" "$prefix/include" "$prefix/lib"

sudo_cmd() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# apt-get source needs a deb-src entry beside the binary sources the machine already has.
ensure_deb_src() {
  if apt-get source --print-uris libsdl2 >/dev/null 2>&1; then return; fi
  echo "web deps: adding a deb-src entry for Debian's sources"
  sudo_cmd tee /etc/apt/sources.list.d/sitedrive-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  sudo_cmd apt-get update
}

# Unpacks Debian source package $1 into $src/$1 (once) and prints that folder.
fetch_source() {
  local pkg=$1 dir=$src/$1
  if [ ! -d "$dir" ]; then
    ensure_deb_src
    local tmp; tmp=$(mktemp -d "$src/.fetch.XXXXXX")
    (cd "$tmp" && apt-get source --download-only "$pkg" >/dev/null 2>&1 &&
      dpkg-source --skip-patches -x ./*.dsc unpacked >/dev/null 2>&1)
    mv "$tmp/unpacked" "$dir"
    rm -rf "$tmp"
  fi
  echo "$dir"
}

stamp() { [ -f "$prefix/.$1.done" ]; }
done_stamp() { touch "$prefix/.$1.done"; echo "web deps: $1 ready"; }

cmake_lib() {  # name source-dir cmake-args...
  local name=$1 dir=$2; shift 2
  emcmake cmake -S "$dir" -B "$cache/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$cache/build-$name" -j "$jobs" >/dev/null
  cmake --install "$cache/build-$name" >/dev/null
}

if ! stamp sdl2; then
  dir=$(fetch_source libsdl2)
  cmake_lib sdl2 "$dir" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
  done_stamp sdl2
fi

if ! stamp sdl2_mixer; then
  dir=$(fetch_source libsdl2-mixer)
  cmake_lib sdl2_mixer "$dir" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  done_stamp sdl2_mixer
fi

if ! stamp bullet; then
  dir=$(fetch_source bullet)
  cmake_lib bullet "$dir" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
    -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
  done_stamp bullet
fi

if ! stamp sqlite3; then
  dir=$(fetch_source sqlite3)
  # The amalgamation is generated on the host (it needs tclsh), then compiled for the web,
  # without the write-ahead log: a browser has no shared memory for it, so the store keeps
  # its rollback journal there.
  if [ ! -f "$dir/sqlite3.c" ]; then
    (cd "$dir" && ./configure >/dev/null && make sqlite3.c >/dev/null)
  fi
  emcc -O2 -c "$dir/sqlite3.c" -o "$cache/sqlite3.o" -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_WAL
  emar rcs "$prefix/lib/libsqlite3.a" "$cache/sqlite3.o"
  cp "$dir/sqlite3.h" "$prefix/include/"
  done_stamp sqlite3
fi

if ! stamp imgui; then
  dir=$(fetch_source imgui)
  rm -rf "$prefix/imgui" && mkdir -p "$prefix/imgui/backends"
  cp "$dir"/imgui*.cpp "$dir"/*.h "$prefix/imgui/"
  rm -f "$prefix/imgui/imgui_demo.cpp"
  cp "$dir"/backends/imgui_impl_sdl.* "$dir"/backends/imgui_impl_opengl3* "$prefix/imgui/backends/"
  done_stamp imgui
fi

# GoogleTest, for the unit tests under node, from the sources Debian ships with libgtest-dev.
if ! stamp gtest; then
  cmake_lib gtest /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=ON
  done_stamp gtest
fi

# Header-only libraries come from the machine's own packages.
if ! stamp headers; then
  cp -r /usr/include/nlohmann "$prefix/include/"
  mkdir -p "$prefix/include/stb" && cp /usr/include/stb/stb_image.h /usr/include/stb/stb_image_write.h "$prefix/include/stb/"
  # The desktop links Debian's libstb; the web gets the same two parts compiled here.
  printf '#define STB_IMAGE_IMPLEMENTATION\n#include "stb_image.h"\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include "stb_image_write.h"\n' \
    > "$cache/stb_impl.c"
  emcc -O2 -c "$cache/stb_impl.c" -I"$prefix/include/stb" -o "$cache/stb_impl.o"
  emar rcs "$prefix/lib/libstb.a" "$cache/stb_impl.o"
  done_stamp headers
fi
echo "web deps: all in $prefix"

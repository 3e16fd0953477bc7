#!/usr/bin/env bash
# Builds the libraries the Windows builds link against that Debian ships for
# Linux only: the integer Vorbis decoder (libvorbisidec), the Ogg library it
# reads packets with, libvorbis with its encoder (for the vorbisref test
# helper) and libsndfile (the WAV files of the tools). Their sources are the
# upstream tarballs of Debian's own source packages (the packages behind
# libvorbisidec-dev, libogg-dev, libvorbis-dev and libsndfile1-dev), fetched
# with `apt-get source --download-only`; a deb-src entry for the installed
# suites is added first when the machine has none. The first three are
# compiled by cmake/windows-deps/CMakeLists.txt, libsndfile by its own CMake
# files (no external codecs), all with the build's toolchain file, into
# BUILD_DIR/deps/prefix, once: a finished prefix is kept. The header-only JSON
# library of Debian's nlohmann-json3-dev is copied in beside them.
#
#   scripts/windows-deps.sh BUILD_DIR TOOLCHAIN_FILE
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="$1"
toolchain="$2"
deps="$build_dir/deps"
prefix="$deps/prefix"
# The stamp names what the prefix holds; a prefix of an older list is rebuilt.
contents="ogg vorbisidec vorbis vorbisenc sndfile nlohmann-json"
if [ "$(cat "$prefix/.complete" 2>/dev/null)" = "$contents" ]; then exit 0; fi
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi

has_deb_src() {
  grep -qsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list ||
    grep -qsE '^Types:.*\bdeb-src\b' /etc/apt/sources.list.d/*.sources
}

# A deb-src twin of every binary entry already configured: the same archives,
# suites, components and keys.
add_deb_src() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb([ \t\n]|$)/ { sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
      "$f"
  done | $SUDO tee /etc/apt/sources.list.d/brisela-deb-src.sources >/dev/null
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
  done | $SUDO tee /etc/apt/sources.list.d/brisela-deb-src.list >/dev/null
  if [ ! -s /etc/apt/sources.list.d/brisela-deb-src.list ]; then $SUDO rm -f /etc/apt/sources.list.d/brisela-deb-src.list; fi
  if [ ! -s /etc/apt/sources.list.d/brisela-deb-src.sources ]; then $SUDO rm -f /etc/apt/sources.list.d/brisela-deb-src.sources; fi
  $SUDO apt-get update -qq
}

# The source package of an installed or installable binary package.
source_of() {
  local src
  src="$(apt-cache show --no-all-versions "$1" | sed -n 's/^Source: \([^ ]*\).*/\1/p' | head -n1)"
  echo "${src:-$1}"
}

download="$deps/download"
mkdir -p "$download"
sources=()
for binary in libvorbisidec-dev libogg-dev libvorbis-dev libsndfile1-dev; do sources+=("$(source_of "$binary")"); done
missing=()
for s in "${sources[@]}"; do
  ls "$download/${s}_"*.orig.tar.* >/dev/null 2>&1 || missing+=("$s")
done
if [ ${#missing[@]} -gt 0 ]; then
  has_deb_src || add_deb_src
  # The Debian patch tarball of a package may be missing from the archive;
  # the upstream tarball, which is all that is built, is checked below.
  (cd "$download" && apt-get source --download-only -qq "${missing[@]}" >/dev/null 2>&1) || true
fi

src="$deps/src"
rm -rf "$src"
mkdir -p "$src"
unpacked=()
for s in "${sources[@]}"; do
  tarball="$(ls "$download/${s}_"*.orig.tar.* 2>/dev/null | head -n1 || true)"
  if [ -z "$tarball" ]; then
    echo "windows-deps: no upstream source tarball of $s (apt-get source --download-only $s)" >&2
    exit 1
  fi
  mkdir -p "$src/$s"
  tar -xf "$tarball" -C "$src/$s" --strip-components=1
  unpacked+=("$src/$s")
done

rm -rf "$prefix"
here="$(pwd)"
cmake -S cmake/windows-deps -B "$deps/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/$toolchain" -DCMAKE_INSTALL_PREFIX="$here/$prefix" \
  -DTREMOR_SOURCE_DIR="$here/${unpacked[0]}" -DOGG_SOURCE_DIR="$here/${unpacked[1]}" \
  -DVORBIS_SOURCE_DIR="$here/${unpacked[2]}" >/dev/null
cmake --build "$deps/build" -j "$(nproc)" >/dev/null
cmake --install "$deps/build" >/dev/null

# libsndfile with what the tools use of it (WAV, PCM): no codec libraries, no programs.
cmake -S "${unpacked[3]}" -B "$deps/build-sndfile" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/$toolchain" -DCMAKE_INSTALL_PREFIX="$here/$prefix" \
  -DBUILD_SHARED_LIBS=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF \
  -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DENABLE_PACKAGE_CONFIG=OFF \
  -DINSTALL_PKGCONFIG_MODULE=OFF -DCMAKE_C_FLAGS=-w -Wno-dev -Wno-deprecated >/dev/null
cmake --build "$deps/build-sndfile" -j "$(nproc)" >/dev/null
cmake --install "$deps/build-sndfile" >/dev/null

# The JSON library is headers only, the same for every target.
json_header="$(dpkg -L nlohmann-json3-dev 2>/dev/null | grep '/nlohmann/json.hpp$' | head -n1 || true)"
if [ -z "$json_header" ]; then
  echo "windows-deps: nlohmann-json3-dev is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
mkdir -p "$prefix/include"
cp -r "$(dirname "$json_header")" "$prefix/include/"
echo "$contents" >"$prefix/.complete"

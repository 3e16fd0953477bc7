#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmarks need on a fresh
# Debian machine: compilers for 64-bit and 32-bit x86, CMake, GoogleTest and
# Google Benchmark, and libvorbisidec for both architectures (multiarch);
# help2man for the manual page, dpkg-dev and file for the Debian packages;
# the cross compilers and wine of the Windows builds.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
need=(g++ gcc-multilib g++-multilib cmake ninja-build googletest libbenchmark-dev
      libvorbisidec-dev libvorbisidec-dev:i386 libvorbis-dev libvorbis-dev:i386 pkg-config binutils python3
      help2man dpkg-dev file)
# The Windows builds: mingw-w64 for both widths (posix thread model), wine to
# run their tests (wine32 for the 32-bit one) and the header-only JSON library
# that scripts/windows-deps.sh copies into their dependency prefix.
need+=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 wine32:i386 nlohmann-json3-dev)
# The tools' WAV files (libsndfile, both widths) and the JSON of brisela say (nlohmann-json).
need+=(libsndfile1-dev libsndfile1-dev:i386 nlohmann-json3-dev)
# The recorded front-end outputs of tests/recorded/ are gzip-compressed (zlib, both widths).
need+=(zlib1g-dev zlib1g-dev:i386)
# node and npm produce test material with the reference speech codec package.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then need+=(nodejs npm); fi
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

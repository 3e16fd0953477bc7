#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmarks need on a fresh
# Debian machine: compilers for 64-bit and 32-bit x86, CMake, GoogleTest and
# Google Benchmark, and libvorbisidec for both architectures (multiarch).
set -euo pipefail
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
need=(g++ gcc-multilib g++-multilib cmake ninja-build googletest libbenchmark-dev
      libvorbisidec-dev libvorbisidec-dev:i386 libvorbis-dev libvorbis-dev:i386 pkg-config binutils python3)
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

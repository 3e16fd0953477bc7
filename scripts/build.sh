#!/usr/bin/env bash
# Configures and builds one build of the project.
#   scripts/build.sh 64      -> build/         (64-bit x86)
#   scripts/build.sh i386    -> build-i386/    (32-bit x86)
#   scripts/build.sh asan    -> build-asan/    (64-bit, AddressSanitizer + UBSan)
#   scripts/build.sh tsan    -> build-tsan/    (64-bit, ThreadSanitizer; only the concurrency test and what it runs)
#   scripts/build.sh win64   -> build-win64/   (64-bit Windows, mingw-w64; tests run under wine)
#   scripts/build.sh win32   -> build-win32/   (32-bit Windows, mingw-w64; tests run under wine)
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-64}"
werror="${BRISELA_WERROR:-OFF}"
if [ "${CI:-}" = "true" ]; then werror=ON; fi
jobs="$(nproc)"
common=(-G Ninja -DBRISELA_WERROR="$werror")
targets=()
case "$kind" in
  64)   dir=build;      extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  i386) dir=build-i386; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/i386.cmake) ;;
  asan) dir=build-asan; extra=(-DCMAKE_BUILD_TYPE=Debug -DBRISELA_SANITIZE=ON -DBRISELA_CHECK_FIXED=ON) ;;
  tsan) dir=build-tsan; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISELA_TSAN=ON); targets=(--target concurrency_tests) ;;
  win64|win32)
    dir="build-$kind"
    case "$kind" in win64) toolchain=cmake/mingw-w64-x86_64.cmake ;; win32) toolchain=cmake/mingw-w64-i686.cmake ;; esac
    extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$toolchain")
    # Libraries Debian ships for Linux only (the Vorbis decoder, libsndfile): built once into the build tree.
    bash scripts/windows-deps.sh "$dir" "$toolchain"
    ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" "${common[@]}" "${extra[@]}" >/dev/null
if [ -x "$dir/wine-run" ] && [ ! -f "$dir/wine/system.reg" ]; then
  # Wine's first start sets up the build's prefix; done once, before anything
  # in the build runs a Windows program.
  if ! "$dir/wine-run" wineboot --init >/dev/null 2>&1; then
    echo "build.sh: wine could not set up $dir/wine (scripts/setup.sh installs wine)" >&2
    exit 1
  fi
  WINEPREFIX="$(pwd)/$dir/wine" wineserver -w
fi
cmake --build "$dir" -j "$jobs" ${targets[@]+"${targets[@]}"}

#!/usr/bin/env bash
# Configures and builds one build of the project.
#   scripts/build.sh 64      -> build/         (64-bit x86)
#   scripts/build.sh i386    -> build-i386/    (32-bit x86)
#   scripts/build.sh asan    -> build-asan/    (64-bit, AddressSanitizer + UBSan)
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-64}"
werror="${BRISELA_WERROR:-OFF}"
if [ "${CI:-}" = "true" ]; then werror=ON; fi
jobs="$(nproc)"
common=(-G Ninja -DBRISELA_WERROR="$werror")
case "$kind" in
  64)   dir=build;      extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  i386) dir=build-i386; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/i386.cmake) ;;
  asan) dir=build-asan; extra=(-DCMAKE_BUILD_TYPE=Debug -DBRISELA_SANITIZE=ON -DBRISELA_CHECK_FIXED=ON) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" "${common[@]}" "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"

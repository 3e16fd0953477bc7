#!/usr/bin/env bash
# Sets up a fresh Debian machine and runs every test: the 64-bit build, the
# 32-bit build and the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/test-material.sh
status=0
for kind in 64 i386 asan; do
  echo "=== build: $kind"
  bash scripts/build.sh "$kind"
  case "$kind" in 64) dir=build ;; i386) dir=build-i386 ;; asan) dir=build-asan ;; esac
  echo "=== tests: $kind"
  (cd "$dir" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$(nproc)") || status=1
done
exit $status

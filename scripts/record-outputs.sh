#!/usr/bin/env bash
# Records the front-end outputs of a plug-in (every word of Debian's Spanish
# word list and every token of Debian's Spanish fortunes, with their inputs)
# into the file that tests/recorded/ compares later builds with. Run once, on
# a plug-in built from the commit whose outputs are to be kept:
#   scripts/record-outputs.sh PLUGIN COMMIT [OUT]
# OUT defaults to tests/recorded/front_end_outputs.txt.gz; the recorder is
# built in build/ (or $BRISELA_RECORD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then echo "usage: scripts/record-outputs.sh PLUGIN COMMIT [OUT]" >&2; exit 2; fi
plugin="$1"
commit="$2"
out="${3:-tests/recorded/front_end_outputs.txt.gz}"
bash scripts/setup.sh
bash scripts/setup-bench.sh  # the word list and the fortunes
dir="${BRISELA_RECORD_DIR:-build}"
cmake -S . -B "$dir" -G Ninja >/dev/null
cmake --build "$dir" -j "$(nproc)" --target record-outputs
"$dir/record-outputs" "$plugin" "$out" \
  "made by scripts/record-outputs.sh from the plug-in of commit $commit ($(basename "$plugin"))"

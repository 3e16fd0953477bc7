#!/usr/bin/env bash
# Speech-decoder test material: installs the pinned reference codec package
# (npm, into tests/material/node_modules) and lets node write encoded streams
# and the reference decoder's PCM into tests/material/out/. Quick when the
# material is already there.
set -euo pipefail
cd "$(dirname "$0")/../tests/material"
if [ ! -f node_modules/silk-wasm/package.json ]; then
  npm install --no-audit --no-fund --loglevel=error
fi
node make_silk.mjs

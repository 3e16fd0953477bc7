#!/usr/bin/env bash
# Draws docs/say-example.png: the README's example sentence spoken by the demo
# voice, as waveform, spectrogram and pitch contour with the segment labels
# (brisela say --plot, drawn by gnuplot, installed here when missing).
#   scripts/docs-picture.sh          with the 64-bit build (built first)
#   scripts/docs-picture.sh DIR      with the build in DIR
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
if ! command -v gnuplot >/dev/null; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq gnuplot-nox
fi
dir="${1:-}"
if [ -z "$dir" ]; then
  bash scripts/setup.sh
  bash scripts/build.sh 64 >/dev/null
  dir=build
fi
mkdir -p docs
"$dir/brisela" say --plot docs/say-example.png -o "$dir/say-example.wav" \
  "¿Vienes a la fiesta de San Juan, o te quedas en casa?"

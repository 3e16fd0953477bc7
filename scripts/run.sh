#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the plug-in and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh 64 >/dev/null
./build/brisela words "El 25/12/2010 a las 10:30 pagué €3,50 por el libro. ¿Vienes mañana?"
./build/brisela phones --utt "¿Vienes a la fiesta de San Juan, o te quedas en casa?"
./build/brisela utt "¿Vienes a la fiesta de San Juan, o te quedas en casa?"
./build/brisela say -o build/say-example.wav "¿Vienes a la fiesta de San Juan, o te quedas en casa?"
echo "The example sentence, spoken: $(pwd)/build/say-example.wav"

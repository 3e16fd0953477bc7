#!/usr/bin/env bash
# Installs the Debian packages of Spanish text that the benchmarks and the
# duration-tree trainer (tools/train-durations) read: the Spanish fortunes
# (/usr/share/games/fortunes/es), the Spanish manual pages (/usr/share/man/es)
# and the Spanish word list (/usr/share/dict/spanish).
set -euo pipefail
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
need=(fortunes-es manpages-es wspanish)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

#!/usr/bin/env bash
# Produces test material that needs outside tools.
set -euo pipefail
bash "$(dirname "$0")/silk-material.sh"

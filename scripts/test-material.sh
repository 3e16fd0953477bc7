#!/usr/bin/env bash
# Produces test material that needs outside tools (none yet).
set -euo pipefail

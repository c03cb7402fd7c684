#!/usr/bin/env bash
# Builds the Release engine, profile-guided, in build/engine (only when a
# source changed) and starts it, ready for UCI on standard input.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-engine.sh
exec build/engine/obrix

#!/usr/bin/env bash
# Builds the engine when a source changed, installs the web board's packages
# when missing and serves the board at http://127.0.0.1:8080 (options such as
# --port N go to the server; see web/server.js --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-engine.sh
exec bash web/setup.sh node web/server.js --engine build/engine/obrix-plus "$@"

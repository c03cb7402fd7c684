#!/usr/bin/env bash
# Makes sure node, npm, node-uci and chess.js (from the lockfile) are there,
# then runs the command given, if any. As root it installs missing Debian
# packages; otherwise it names them and stops.
# Usage: tools/clients/setup.sh [COMMAND [ARGS...]]
#   e.g. OBRIX_PLUS=build/release/obrix-plus \
#        bash tools/clients/setup.sh node --test tools/clients/test/
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

# node and npm come as the match runner gets them (which also puts its own
# chess.js in place).
bash "$here/../match/setup.sh"

installed() {
  [ -f "$here/node_modules/node-uci/package.json" ] && [ -f "$here/node_modules/chess.js/package.json" ]
}
if ! installed; then
  # Under a lock (held on the manifest): runs started together must not
  # install over each other, as npm ci starts by deleting node_modules.
  (
    flock 9
    if ! installed; then
      echo "clients: installing node-uci and chess.js from the lockfile" >&2
      (cd "$here" && npm ci --no-audit --no-fund --loglevel=error >&2)
    fi
  ) 9<"$here/package.json"
fi

[ $# -eq 0 ] || exec "$@"

#!/usr/bin/env bash
# Makes sure node, npm and chess.js (from the lockfile) are there, then runs
# the command given, if any. As root it installs missing Debian packages;
# otherwise it names them and stops.
# Usage: tools/match/setup.sh [COMMAND [ARGS...]]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

missing=()
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "match: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2
    apt-get install -y -qq "${missing[@]}" >&2
  else
    echo "match: the match runner needs the Debian package(s): ${missing[*]}" >&2
    echo "match: install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

if [ ! -f "$here/node_modules/chess.js/package.json" ]; then
  # Under a lock: test runs started together must not install over each
  # other (npm ci starts by deleting node_modules).
  mkdir -p "$here/results"
  (
    flock 9
    if [ ! -f "$here/node_modules/chess.js/package.json" ]; then
      echo "match: installing chess.js from the lockfile" >&2
      (cd "$here" && npm ci --no-audit --no-fund --loglevel=error >&2)
    fi
  ) 9>"$here/results/.npm-install.lock"
fi

[ $# -eq 0 ] || exec "$@"

#!/usr/bin/env bash
# Makes sure node, npm and the web board's packages (from the lockfile) are
# there, then runs the command given, if any. As root it installs missing
# Debian packages; otherwise it names them and stops.
# Usage: web/setup.sh [COMMAND [ARGS...]]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

missing=()
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "web: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2
    apt-get install -y -qq "${missing[@]}" >&2
  else
    echo "web: the web board needs the Debian package(s): ${missing[*]}" >&2
    echo "web: install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

# The stamp is written after a complete install, so an install cut short is
# done again. Under a lock: runs started together must not install over
# each other (npm ci starts by deleting node_modules).
stamp="$here/node_modules/.obrix-installed"
if [ ! -f "$stamp" ] || [ "$here/package-lock.json" -nt "$stamp" ]; then
  (
    flock 9
    if [ ! -f "$stamp" ] || [ "$here/package-lock.json" -nt "$stamp" ]; then
      echo "web: installing the web board's packages from the lockfile" >&2
      (cd "$here" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >&2)
      touch "$stamp"
    fi
  ) 9>"$here/.npm-install.lock"
fi

[ $# -eq 0 ] || exec "$@"

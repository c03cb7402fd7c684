#!/usr/bin/env bash
# Installs the web board's packages from the lockfile when they are missing
# (and, as root, Debian's scid-data for the opening names), then runs the
# command given, if any. Node and npm must be there (the test
# command's package check installs them as root).
# Usage: web/setup.sh [COMMAND [ARGS...]]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "web: the web board needs node and npm: sudo apt-get install nodejs npm" >&2
  exit 1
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

# The opening names come from Debian's scid-data; as root it is installed
# when missing. The board works without it (and says so in its log).
# Under the same lock, so that runs started together install it once.
eco=/usr/share/scid/data/scid.eco
if [ ! -f "$eco" ] && [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
  (
    flock 9
    if [ ! -f "$eco" ]; then
      echo "web: installing scid-data for the opening names" >&2
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq scid-data >&2 ||
        echo "web: scid-data could not be installed: the board names no openings" >&2
    fi
  ) 9>"$here/.npm-install.lock"
fi

[ $# -eq 0 ] || exec "$@"

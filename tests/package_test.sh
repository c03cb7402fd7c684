#!/usr/bin/env bash
# The Debian package as a user gets it: built by its one command in a
# scratch folder, unpacked into a scratch root (dpkg -x), and run from the
# unpacked paths: a UCI session of each engine, the tools, the board's
# launcher and its server, the manual pages through man, and lintian.
# Usage: tests/package_test.sh [SCRATCH]   (default build/package-test; emptied first)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
scratch="$(realpath -m "${1:-build/package-test}")"
rm -rf "$scratch"
mkdir -p "$scratch"

if ! bash scripts/package.sh --build "$scratch/build" "$scratch/out" 2>"$scratch/package.log"; then
  cat "$scratch/package.log" >&2
  echo "package: the package did not build" >&2
  exit 1
fi
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$scratch/build/CMakeCache.txt")"
deb="$scratch/out/obrix_${version}_$(dpkg --print-architecture).deb"
root="$scratch/root"
dpkg -x "$deb" "$root" || { echo "package: cannot unpack $deb" >&2; exit 1; }

passed=0
failed=0
# check NAME STATUS. NAME may not hold a command substitution, which
# would set $? before STATUS is read; messages take it from variables.
check() {
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "package: FAILED: $1" >&2; fi
}
# has NAME TEXT PATTERN...: every extended regular expression matches a line of TEXT.
has() {
  local name="$1" text="$2" ok=0 pattern
  shift 2
  for pattern in "$@"; do
    grep -qE -- "$pattern" <<<"$text" || { echo "package: $name: no line matches /$pattern/ in:" >&2; echo "$text" | head -40 >&2; ok=1; }
  done
  check "$name" "$ok"
}

# What is installed where, and what the package asks of the system.
files="$(dpkg -c "$deb" | awk '{print $6}')"
has "file list" "$files" \
  '^\./usr/games/obrix$' '^\./usr/games/obrix-plus$' '^\./usr/games/obrix-board$' \
  '^\./usr/bin/obrix-perft$' '^\./usr/bin/obrix-bench$' \
  '^\./usr/share/man/man6/obrix\.6\.gz$' '^\./usr/share/man/man6/obrix-plus\.6\.gz$' \
  '^\./usr/share/man/man6/obrix-board\.6\.gz$' '^\./usr/share/man/man1/obrix-perft\.1\.gz$' \
  '^\./usr/share/man/man1/obrix-bench\.1\.gz$' '^\./usr/share/doc/obrix/copyright$' \
  '^\./usr/share/obrix/web/server\.js$' '^\./usr/share/obrix/web/node_modules/ws/package\.json$' \
  '^\./usr/share/obrix/web/node_modules/chessground/dist/chessground\.min\.js$' \
  '^\./usr/share/obrix/web/node_modules/chess\.js/package\.json$'
! grep -qE 'puppeteer|/\.package-lock\.json$' <<<"$files"; check "no development packages in the board" $?
has "control fields" "$(dpkg-deb -f "$deb")" "^Version: ${version//./\\.}$" '^Depends: .*nodejs' '^Depends: .*libc6' \
  '^Section: games$'
has "changelog of this version" "$(zcat "$root/usr/share/doc/obrix/changelog.gz")" "^obrix \\(${version//./\\.}\\) "

# Built for any x86-64: none of the instructions a build for this machine's
# processor would use (BMI shifts and bit fields, AVX registers).
for exe in usr/games/obrix usr/games/obrix-plus; do
  native="$(objdump -d "$root/$exe" | grep -cE '\s(shlx|sarx|shrx|andn|blsr|blsi|pdep|pext|lzcnt)\s|%ymm')"
  [ "$native" -eq 0 ]; check "$exe for any x86-64 ($native host-only instructions)" $?
done

# The engines and tools from their installed paths.
uci=$'uci\nisready\nposition startpos moves e2e4 e7e5\ngo wtime 3000 btime 3000 winc 100 binc 100\n'
has "obrix's UCI session" "$(timeout 60 "$root/usr/games/obrix" <<<"$uci")" \
  '^id name Obrix' '^id author the Obrix developers$' '^uciok$' '^readyok$' '^bestmove [a-h][1-8][a-h][1-8]'
has "obrix-plus's UCI session" "$(timeout 60 "$root/usr/games/obrix-plus" <<<$'uci\nisready\nposition startpos\ngo depth 6\n')" \
  '^id name Obrix Plus' '^option name Hash ' '^uciok$' '^readyok$' '^info depth 6 ' '^bestmove [a-h][1-8][a-h][1-8]'
has "obrix-perft" "$(timeout 60 "$root/usr/bin/obrix-perft" 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' 3 2>/dev/null)" \
  '^Nodes searched: 8902$'
# The packaged build searches as every build does: the pinned signature.
has "obrix-bench's signature" "$(timeout 300 "$root/usr/bin/obrix-bench" 7 1 2>/dev/null)" '^Position 40/40: ' \
  "^Nodes searched: $(sed -n 's/^nodes //p' tests/data/bench-signature)$"

# The board's launcher: its help names the engine beside it, and the server
# it starts serves the page and the bundled board library.
help="$(timeout 30 "$root/usr/games/obrix-board" --help)"
check "obrix-board --help exits 0" $?
has "obrix-board --help" "$help" '^Usage: obrix-board ' '^  --port N ' '^  --data DIR ' \
  "--engine PATH .*\\(default ${root//./\\.}/usr/games/obrix-plus;"
has "obrix-board --version" "$(timeout 30 "$root/usr/games/obrix-board" --version)" "^obrix-board ${version//./\\.}$"
log="$scratch/board.log"
"$root/usr/games/obrix-board" --port 0 --data "$scratch/games" >"$log" 2>&1 &
board=$!
url=""
for _ in $(seq 100); do
  url="$(grep -oE 'http://127\.0\.0\.1:[0-9]+/' "$log")" && break
  sleep 0.1
done
served() { timeout 20 node -e 'fetch(process.argv[1]).then((r) => process.exit(r.status === 200 ? 0 : 1), () => process.exit(1))' "$1"; }
[ -n "$url" ] && served "$url" && served "${url}vendor/chessground.js"
ok=$?
printed="$(head -c 300 "$log")"
check "obrix-board serves the page and chessground (it printed: $printed)" $ok
# A game with Black: the installed engine, started by the server, answers
# with White's first move, and the game is saved in --data.
# shellcheck disable=SC2016 # the script is JavaScript, not shell
game='
const WebSocket = require(process.argv[1]);
const url = process.argv[2];
const ws = new WebSocket(`${url.replace("http", "ws")}socket`, { origin: url.replace(/\/$/, "") });
setTimeout(() => { console.log("no move from the engine within 30 s"); process.exit(1); }, 30000);
ws.on("open", () => ws.send(JSON.stringify({ type: "new", color: "b", base: 60, inc: 0 })));
ws.on("message", (data) => {
  const m = JSON.parse(data);
  if (m.type === "state" && m.moves && m.moves.length > 0) { console.log(m.moves[0].uci); process.exit(0); }
});'
has "obrix-board plays the engine's move" "$(timeout 60 node -e "$game" "$root/usr/share/obrix/web/node_modules/ws" "$url")" \
  '^[a-h][1-8][a-h][1-8]$'
kill "$board" 2>/dev/null
wait "$board" 2>/dev/null
compgen -G "$scratch/games/*.json" >/dev/null; check "obrix-board keeps the game in --data" $?

# The manual pages render without a warning and say what they are about.
for page in man6/obrix.6 man6/obrix-plus.6 man6/obrix-board.6 man1/obrix-perft.1 man1/obrix-bench.1; do
  name="$(basename "$page" | sed 's/\.[0-9]$//')"
  file="$root/usr/share/man/$page.gz"
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)"
  [ -z "$warnings" ]; check "man $page renders without warnings: $warnings" $?
  has "man $page" "$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null)" '^NAME$' "^       $name +- " '^SYNOPSIS$' \
    '^(EXAMPLES|OPTIONS)$'
done

# lintian: warnings are listed in the log, an error fails.
lint="$(lintian "$deb" 2>&1 | grep -v 'running with root privileges')"
echo "$lint" >"$scratch/lintian.log"
errors="$(grep '^E: ' <<<"$lint")"
[ -z "$errors" ]; check "lintian reports no error: $errors" $?

echo "package: $passed passed, $failed failed ($(du -k "$deb" | cut -f1) KiB, $(wc -l <<<"$files") entries; lintian in $scratch/lintian.log)"
[ "$failed" -eq 0 ]

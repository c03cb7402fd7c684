#!/usr/bin/env bash
# The exact figures that README.md and docs/*.md print, against the tools,
# so that an example cannot go stale. An example is a fenced block whose
# first line is "$ COMMAND"; the lines after it are what COMMAND prints, and
# a line "..." stands for lines left out.
#   obrix-perft             run again: every line shown must be printed, in order
#   obrix-bench, obrix-plus bench
#                           depth, seed and node total must be the pinned
#                           signature's (BenchTool holds that against the bench)
#   anything else           not checked (its output depends on the machine)
# A line "Bench: N" (the commit convention) must show the pinned total too.
# Usage: tests/docs_figures.sh SOURCE_ROOT BINARY_DIR
set -euo pipefail
root="$1" bin="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

pinned() { awk -v k="$1" '$1 == k {print $2}' "$root/tests/data/bench-signature"; }
depth="$(pinned depth)" seed="$(pinned seed)" nodes="$(pinned nodes)"

failures=0 perfts=0 benches=0
fail() { echo "FAIL $where: $*" >&2; failures=$((failures + 1)); }

# Lines shown ($1) against lines printed ($2).
same_lines() {
  local want got line i=0 skip=0
  mapfile -t want <"$1"
  mapfile -t got <"$2"
  for line in "${want[@]}"; do
    if [ "$line" = "..." ]; then skip=1; continue; fi
    if [ "$skip" = 1 ]; then
      while [ "$i" -lt "${#got[@]}" ] && [ "${got[$i]}" != "$line" ]; do i=$((i + 1)); done
      skip=0
    fi
    if [ "$i" -ge "${#got[@]}" ] || [ "${got[$i]}" != "$line" ]; then
      echo "shown '$line', printed '${got[$i]:-<nothing more>}'"
      return 1
    fi
    i=$((i + 1))
  done
  [ "$skip" = 1 ] || [ "$i" -eq "${#got[@]}" ] || { echo "printed '${got[$i]}' after the lines shown"; return 1; }
}

check_perft() { # arguments as written in the example
  local args
  # The arguments are the document's own text: quotes and plain words only.
  [[ "$1" =~ ^[-A-Za-z0-9/\ \".]*$ ]] || { fail "arguments the test does not run: $1"; return; }
  eval "args=($1)"
  "$bin/obrix-perft" "${args[@]}" >"$work/printed" 2>/dev/null || { fail "obrix-perft $1 failed"; return; }
  local why
  why="$(same_lines "$work/shown" "$work/printed")" || fail "obrix-perft $1: $why"
  perfts=$((perfts + 1))
}

check_bench() { # depth and seed as written ("" for the default)
  local d="${1:-7}" s="${2:-1}"
  [ "$d" = "$depth" ] && [ "$s" = "$seed" ] || fail "a bench at depth $d seed $s; the pinned one is $depth $seed"
  local total
  total="$(sed -nE 's/^Nodes searched: ([0-9]+)$/\1/p; s/^([0-9]+) nodes [0-9]+ nps$/\1/p' "$work/shown")"
  [ -n "$total" ] || fail "a bench example without its total"
  for n in $total; do [ "$n" = "$nodes" ] || fail "bench total $n, the pinned signature is $nodes"; done
  benches=$((benches + 1))
}

for doc in "$root/README.md" "$root"/docs/*.md; do
  name="${doc#"$root"/}"
  # One file pair per example: N.where (file:line of the command), N.cmd, N.shown.
  rm -f "$work"/ex.*
  awk -v dir="$work" -v name="$name" '
    /^ *```/ { inside = !inside; first = inside; next }
    inside && first { first = 0
      if ($0 ~ /^\$ /) { n++; print name ":" NR > (dir "/ex." n ".where"); print substr($0, 3) > (dir "/ex." n ".cmd")
                         printf "" > (dir "/ex." n ".shown"); take = 1 } else take = 0
      next }
    inside && take { print > (dir "/ex." n ".shown") }
    !inside { take = 0 }' "$doc"
  for cmdfile in "$work"/ex.*.cmd; do
    [ -e "$cmdfile" ] || continue
    ex="${cmdfile%.cmd}"
    where="$(cat "$ex.where")"
    cp "$ex.shown" "$work/shown"
    read -r program rest <"$cmdfile"
    case "$(basename "$program") $rest" in
      "obrix-perft "*) check_perft "$rest" ;;
      "obrix-bench "*) read -r d s _ <<<"$rest"; check_bench "${d:-}" "${s:-}" ;;
      "obrix-plus bench"*) read -r _ d _ <<<"$rest"; check_bench "${d:-}" 1 ;;
    esac
  done
  while IFS=: read -r line text; do
    where="$name:$line"
    [ "${text##*Bench: }" = "$nodes" ] || fail "'$text', the pinned signature is $nodes"
  done < <(grep -nE '^ *Bench: [0-9]+ *$' "$doc" | sed 's/ *$//')
done

where="the documents"
[ "$perfts" -gt 0 ] || fail "no obrix-perft example found"
[ "$benches" -gt 0 ] || fail "no bench example found"
[ "$failures" -eq 0 ] || exit 1
echo "documents: $perfts perft and $benches bench examples as the tools print them"

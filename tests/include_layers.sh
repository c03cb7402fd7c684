#!/usr/bin/env bash
# The engine's folders are layers, each built on the ones below it:
#   platform < board < movegen < eval < search < frontend, plus
# A file includes headers of its own layer and of the layers below, never
# above. One arrow may run up: the evaluation driver is a Game14 member, so
# eval/ may include search/Game14.h. The two front ends (frontend/ of obrix,
# plus/ of obrix-plus) stand side by side on the search: neither includes
# the other. Prints every include that breaks this
# and fails; prints one line and passes when there is none.
# Usage: tests/include_layers.sh [source root, default the folder above this one]
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"
layers=(platform board movegen eval search frontend plus)
rank() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}
bad=0
checked=0
for layer in "${layers[@]}"; do
    own=$(rank "$layer")
    while IFS= read -r file; do
        checked=$((checked + 1))
        while IFS=: read -r line target; do
            up="${target%%/*}"
            [ "$up" = "$target" ] && continue  # a header beside the file
            r=$(rank "$up")
            [ "$r" -lt 0 ] && continue         # not an engine layer
            if [ "$r" -le "$own" ] && ! { [ "$layer" = plus ] && [ "$up" = frontend ]; }; then
                continue
            fi
            [ "$layer" = eval ] && [ "$target" = search/Game14.h ] && continue
            echo "$file:$line: $layer/ includes $target, a layer above it or the other front end"
            bad=$((bad + 1))
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p;t;s/.*//p' "$file" |
                 awk 'NF {print NR ":" $0}')
    done < <(find "$layer" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
done
if [ "$checked" -eq 0 ]; then
    echo "no source files found below $PWD" >&2
    exit 1
fi
if [ "$bad" -ne 0 ]; then
    echo "$bad upward include(s)"
    exit 1
fi
echo "includes point down in all $checked files"

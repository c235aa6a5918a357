#!/usr/bin/env bash
# Rasterises one SVG picture to PNG.
#   svg2png.sh RSVG SOURCE.svg OUTPUT.png DEPFILE [LOOK.css|-] [WIDTHxHEIGHT|-]
# Without a size the picture keeps the width and height written in the SVG, which are the
# units the layouts place it at. A look is a CSS sheet laid over the picture's presentation
# attributes (pressed and disabled buttons, character styles, unavailable track cards).
# The depfile names the source and every SVG it pulls in through <use href="part.svg#id">,
# so a change to a shared part re-renders the pictures that use it.
set -euo pipefail
rsvg=$1 src=$2 out=$3 depfile=$4 look=${5:--} size=${6:--}

# SVG files referenced from a file, resolved against that file's folder; transitive.
refs() {
    local file=$1 dir
    dir=$(dirname "$file")
    { grep -oE 'href="[^"#]+\.svg' "$file" || true; } | sed -E 's/^href="//' | while read -r ref; do
        local path="$dir/$ref"
        if [ ! -f "$path" ]; then
            echo "svg2png: $file refers to missing $ref" >&2
            exit 1
        fi
        echo "$path"
        refs "$path"
    done
}

deps=$( (echo "$src"; refs "$src") | sort -u)
args=()
if [ "$look" != "-" ]; then args+=(-s "$look"); fi
if [ "$size" != "-" ]; then args+=(-w "${size%x*}" -h "${size#*x}"); fi

mkdir -p "$(dirname "$out")" "$(dirname "$depfile")"
"$rsvg" "${args[@]}" -o "$out.tmp" "$src"
mv "$out.tmp" "$out"
{
    printf '%s:' "$out"
    for d in $deps; do printf ' \\\n  %s' "$(realpath "$d")"; done
    printf '\n'
} >"$depfile"

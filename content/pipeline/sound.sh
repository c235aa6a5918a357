#!/usr/bin/env bash
# Builds one sound effect from its recipe.
#   sound.sh SOX LAME RECIPE OUTPUT WORKDIR
# The recipe (content/snd/NAME.EXT.sh) writes the raw sound as a float WAV. This step brings
# it to the common loudness: RMS at TARGET_RMS dBFS unless that would lift the peak above
# CEILING dBFS, in which case the peak decides. A recipe may set its own RMS with a line
# "# loudness: -30" (the music loops, which lie under the effects). It then writes a 16-bit WAV, or for an
# OUTPUT ending in .mp3 encodes it with LAME (whose header keeps the encoder delay, so a
# looping sound stays gapless) and checks the decoded peak, lowering the gain if the
# encoder's overshoot crossed the ceiling. The last line printed is the measured level.
set -euo pipefail
sox=$1 lame=$2 recipe=$3 out=$4 work=$5

TARGET_RMS=$(sed -n 's/^# loudness: *\(-[0-9][0-9.]*\) *$/\1/p' "$recipe" | head -n 1)
TARGET_RMS=${TARGET_RMS:--19}
CEILING=-1.0

name=$(basename "$out")
tmp="$work/$name.d"
rm -rf "$tmp"
mkdir -p "$tmp" "$(dirname "$out")"

# levels FILE: prints "PEAK RMS" in dBFS as sox measures them.
levels() {
    "$sox" "$1" -n stats 2>&1 | awk '/^Pk lev dB/ {p = $4} /^RMS lev dB/ {r = $4} END {print p, r}'
}
# calc EXPRESSION: floating-point arithmetic.
calc() { awk "BEGIN { printf \"%.2f\", ($1) }"; }

raw="$work/$name.raw.wav"
PATH="$(dirname "$sox"):$PATH" bash "$recipe" "$raw" "$tmp"
read -r peak rms < <(levels "$raw")
gain=$(calc "($TARGET_RMS - ($rms)) < ($CEILING - 0.05 - ($peak)) ? $TARGET_RMS - ($rms) : $CEILING - 0.05 - ($peak)")

for attempt in 1 2 3; do
    "$sox" -R -V1 "$raw" -b 16 -e signed-integer "$tmp/final.wav" gain "$gain"
    case "$out" in
    *.mp3)
        "$lame" --quiet --noreplaygain -m m -b 128 "$tmp/final.wav" "$tmp/final.mp3"
        result="$tmp/final.mp3"
        ;;
    *) result="$tmp/final.wav" ;;
    esac
    read -r peak rms < <(levels "$result")
    over=$(calc "($peak) - ($CEILING) > 0 ? ($peak) - ($CEILING) + 0.1 : 0")
    if [ "$over" = "0.00" ]; then
        mv "$result" "$out"
        echo "sound: $name peak $peak dBFS, RMS $rms dBFS"
        exit 0
    fi
    gain=$(calc "$gain - $over")
done
echo "sound: $name keeps its peak at $peak dBFS, above $CEILING dBFS" >&2
exit 1

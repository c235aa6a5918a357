# Menu music: a calm loop of 16 s under the menus. Four slow chords (D major 9, B minor 7,
# G major 7, A), 4 s each, played by a soft pad whose notes swell in and fade out into the
# next chord, and a few bell notes of the D major pentatonic scale above them. Made seamless
# (lib.sh's seamless): the pad and bell tails of the last chord ring on into the first.
# loudness: -30
source "$(dirname "$0")/lib.sh"
out=$1 tmp=$2

len=16
bar=4
chords=(
    "50 57 61 64 66"
    "47 54 57 62 66"
    "43 50 54 59 62"
    "45 52 57 61 64"
)
# The bell line: start time (s) and MIDI note.
bells=(
    "0.0 78" "1.0 81" "2.0 76" "3.0 74"
    "4.5 78" "5.5 74" "6.5 71"
    "8.0 74" "9.0 78" "10.0 83" "11.0 81"
    "12.5 76" "13.5 78" "14.5 76"
)

inputs=()
n=0
for c in "${!chords[@]}"; do
    start=$((c * bar))
    for m in ${chords[$c]}; do
        f=$(hz "$m")
        # Two slightly detuned sines give the pad its slow beating.
        for detune in 1 1.003; do
            synth "$tmp/pad$n-$detune.wav" synth 5.2 sine "$(awk "BEGIN { print $f * $detune }")" \
                fade h 1.2 5.2 2.0 pad "$start" 0
            inputs+=(0.08 "$tmp/pad$n-$detune.wav")
        done
        n=$((n + 1))
    done
done
for b in "${bells[@]}"; do
    read -r at m <<<"$b"
    f=$(hz "$m")
    # A bell: the note and a quieter, sooner-dying partial at 2.76 times its frequency.
    synth "$tmp/bell$n.wav" synth 2.2 sine "$f" fade p 0.004 2.2 2.15 pad "$at" 0
    synth "$tmp/bellp$n.wav" synth 0.9 sine "$(awk "BEGIN { print $f * 2.76 }")" fade p 0.002 0.9 0.88 pad "$at" 0
    inputs+=(0.2 "$tmp/bell$n.wav" 0.05 "$tmp/bellp$n.wav")
    n=$((n + 1))
done
mix "$tmp/pass.wav" "${inputs[@]}"
seamless "$out" "$len" "$tmp/pass.wav" reverb 60 50 90 0 30 -2

# Race music: a driving loop of 16 s at 120 beats a minute (eight bars) under the race and the
# range. A soft kick on every beat, a closed hi-hat between them, an eighth-note bass on the
# chord's root and a plucked arpeggio over A minor, F, C and G (two bars each). Made seamless
# (lib.sh's seamless) so that it runs on without a gap.
# loudness: -30
source "$(dirname "$0")/lib.sh"
out=$1 tmp=$2

len=16
beats=32
# Roots and arpeggio notes (MIDI) of the four chords.
roots=(45 41 48 43)
arps=(
    "69 72 76 72 69 72 76 79"
    "65 69 72 69 65 69 72 77"
    "67 72 76 72 67 72 76 79"
    "67 71 74 71 67 71 74 79"
)

# One beat of kick and one of hi-hat, repeated over the whole loop.
synth "$tmp/kick.wav" synth 0.5 sine 110:45 fade p 0.003 0.5 0.32 trim 0 0.5
synth "$tmp/hat.wav" synth 0.05 whitenoise highpass 7000 fade p 0.001 0.05 0.045 pad 0.25 0.2
apply "$tmp/kick.wav" "$tmp/kicks.wav" repeat $((beats - 1))
apply "$tmp/hat.wav" "$tmp/hats.wav" repeat $((beats - 1))

# Bass and arpeggio, chord by chord (4 s each), joined.
bass=()
arp=()
for c in 0 1 2 3; do
    f=$(hz "${roots[$c]}")
    synth "$tmp/bnote$c.wav" synth 0.25 triangle "$f" lowpass 500 fade p 0.005 0.25 0.08
    apply "$tmp/bnote$c.wav" "$tmp/bass$c.wav" repeat 15
    bass+=("$tmp/bass$c.wav")
    notes=()
    i=0
    for m in ${arps[$c]}; do
        synth "$tmp/a$c-$i.wav" synth 0.25 pluck "$(hz "$m")" fade p 0.002 0.25 0.2 lowpass 3500
        notes+=("$tmp/a$c-$i.wav")
        i=$((i + 1))
    done
    "${SOX[@]}" "${notes[@]}" "${FMT[@]}" "$tmp/abar$c.wav"
    apply "$tmp/abar$c.wav" "$tmp/arp$c.wav" repeat 1
    arp+=("$tmp/arp$c.wav")
done
"${SOX[@]}" "${bass[@]}" "${FMT[@]}" "$tmp/bassline.wav"
"${SOX[@]}" "${arp[@]}" "${FMT[@]}" "$tmp/arpline.wav"

mix "$tmp/pass.wav" 0.9 "$tmp/kicks.wav" 0.25 "$tmp/hats.wav" 0.5 "$tmp/bassline.wav" 0.35 "$tmp/arpline.wav"
seamless "$out" "$len" "$tmp/pass.wav" reverb 30 50 60 0 10 -3

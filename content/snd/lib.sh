# Shared helpers of the sound recipes; each recipe sources this file.
# Recipes build their sound at 44.1 kHz mono in 32-bit float, so that no intermediate step
# clips; the pipeline then brings every sound to the common loudness and writes the file.
# sox runs in repeatable mode (-R): noise and dither are the same on every build.
set -euo pipefail

SOX=(sox -R -V1)
FMT=(-r 44100 -c 1 -e floating-point -b 32)

# synth OUT EFFECT...: a sound made from nothing (the effects begin with synth).
synth() {
    local out=$1
    shift
    "${SOX[@]}" -n "${FMT[@]}" "$out" "$@"
}

# apply IN OUT EFFECT...: IN run through the effects into OUT.
apply() {
    local in=$1 out=$2
    shift 2
    "${SOX[@]}" "$in" "${FMT[@]}" "$out" "$@"
}

# mix OUT GAIN1 IN1 [GAIN2 IN2 ...]: the inputs summed, each scaled by its linear gain.
# Inputs of different lengths are fine: the shorter ones end in silence.
mix() {
    local out=$1
    shift
    local args=()
    while [ $# -gt 0 ]; do
        args+=(-v "$1" "$2")
        shift 2
    done
    "${SOX[@]}" -m "${args[@]}" "${FMT[@]}" "$out"
}

# hz MIDI: the frequency of a MIDI note number (69 = A4 = 440 Hz).
hz() { awk "BEGIN { printf \"%.3f\", 440 * 2 ^ (($1 - 69) / 12) }"; }

# seamless OUT LENGTH IN [EFFECT...]: a loop of LENGTH seconds from IN, a pass of music whose
# notes may ring on past LENGTH. Two passes are laid one after the other (the second starting
# at LENGTH, so the first one's tails run into it as they would from the previous loop), the
# effects (reverb) run over both, and the second pass is cut out: its end runs on into its start.
seamless() {
    local out=$1 len=$2 in=$3
    shift 3
    apply "$in" "$out.second.wav" pad "$len" 0
    mix "$out.two.wav" 1.0 "$in" 1.0 "$out.second.wav"
    apply "$out.two.wav" "$out" "$@" trim "$len" "$len"
    rm -f "$out.second.wav" "$out.two.wav"
}

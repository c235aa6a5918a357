# Game over sting after a miss: a muted brass "wah, wah, wah, waaah" falling by semitones,
# the last note sagging and wobbling, 1.35 s.
# Each note is two slightly detuned sawtooths through a low-pass, with a soft attack.
source "$(dirname "$0")/lib.sh"
out=$1 tmp=$2

# note NAME FROM TO LENGTH AT [EXTRA EFFECT...]
note() {
    local name=$1 from=$2 to=$3 len=$4 at=$5
    shift 5
    synth "$tmp/$name.wav" synth "$len" sawtooth "$from/$to" sawtooth mix "$(awk "BEGIN { print $from * 1.006 }")/$(awk "BEGIN { print $to * 1.006 }")" \
        lowpass 1300 lowpass 2200 fade h 0.04 "$len" "$(awk "BEGIN { print $len * 0.45 }")" "$@" pad "$at" 0
}
note n1 392 388 0.27 0.00
note n2 370 366 0.27 0.30
note n3 349 345 0.27 0.60
note n4 330 300 0.72 0.90 tremolo 5.5 45
mix "$tmp/mix.wav" 1.0 "$tmp/n1.wav" 1.0 "$tmp/n2.wav" 1.0 "$tmp/n3.wav" 1.0 "$tmp/n4.wav"
apply "$tmp/mix.wav" "$out" highpass 120 reverb 30 60 40 0 12 -6 trim 0 1.65 fade t 0 1.65 0.2

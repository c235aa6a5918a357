# Reloading: the bolt of the rifle lifted, pulled back, pushed forward and locked, 0.5 s.
# Each stop of the bolt is a short metallic click (a tick of noise over a few ringing
# partials); between them the bolt slides with a soft scrape.
source "$(dirname "$0")/lib.sh"
out=$1 tmp=$2

# click NAME AT PITCH: a click at AT seconds; PITCH scales its partials.
click() {
    local name=$1 at=$2 k=$3
    local f1 f2 f3
    f1=$(awk "BEGIN { print 2100 * $k }")
    f2=$(awk "BEGIN { print 3350 * $k }")
    f3=$(awk "BEGIN { print 5230 * $k }")
    synth "$tmp/$name-tick.wav" synth 0.08 whitenoise highpass 1500 lowpass 6500 fade l 0 0.08 0.08 trim 0 0.025 fade t 0 0.025 0.008
    synth "$tmp/$name-ring.wav" synth 0.4 sine "$f1" sine mix "$f2" sine mix "$f3" \
        fade p 0.0005 0.5 0.5 fade l 0 0.5 0.5 trim 0 0.08 fade t 0 0.08 0.03
    mix "$tmp/$name-dry.wav" 1.0 "$tmp/$name-tick.wav" 0.8 "$tmp/$name-ring.wav"
    apply "$tmp/$name-dry.wav" "$tmp/$name.wav" pad "$at" 0
}
# slide NAME AT LENGTH: the bolt sliding for LENGTH seconds from AT.
slide() {
    local name=$1 at=$2 len=$3
    synth "$tmp/$name.wav" synth "$len" pinknoise bandpass 2400 1.2q tremolo 90 40 \
        fade h "$(awk "BEGIN { print $len * 0.4 }")" "$len" "$(awk "BEGIN { print $len * 0.4 }")" pad "$at" 0
}

click up 0.00 1.0
slide back 0.035 0.09
click stop 0.13 0.82
slide forward 0.24 0.08
click front 0.325 0.9
click lock 0.39 1.12
mix "$tmp/mix.wav" 0.9 "$tmp/up.wav" 0.7 "$tmp/back.wav" 1.0 "$tmp/stop.wav" \
    0.7 "$tmp/forward.wav" 0.9 "$tmp/front.wav" 1.0 "$tmp/lock.wav"
apply "$tmp/mix.wav" "$out" reverb 20 80 20 0 8 -10 compand 0.0005,0.05 -70,-70,-24,-19,0,-7 0 -30 0.001 \
    trim 0 0.5 fade t 0 0.5 0.05

# Skiing: the glide of skis on packed snow, four strides in a seamless 2.4 s loop.
# Each stride swells as the ski is pushed off and fades as it glides (a slow "exp" pulse
# modulating filtered noise); a soft crunch marks each push. The sound is made longer than
# the loop, and the loop's first 0.15 s are cross-faded with the 0.15 s that follow its end,
# so the last sample runs on into the first. The loop point lies in the quiet between two
# strides, where even a player that does not trim the encoder's padding leaves no audible gap.
source "$(dirname "$0")/lib.sh"
out=$1 tmp=$2

loop=2.4
stride=1.6666667 # strides per second: four per loop
xfade=0.15
total=3.4

# The swish: broadband hiss of the ski base over the snow.
synth "$tmp/swish.wav" synth "$total" pinknoise highpass 700 lowpass 6500 \
    synth "$total" exp amod "$stride" 0 0 22 8
# The grind: darker noise of the edge, following the same strides.
synth "$tmp/grind.wav" synth "$total" brownnoise lowpass 900 highpass 80 \
    synth "$total" exp amod "$stride" 0 0 30 6
# The crunch of each push: short, sharp pulses of band-passed noise at the stride's start.
synth "$tmp/crunch.wav" synth "$total" whitenoise bandpass 2600 1q \
    synth "$total" exp amod "$stride" 0 0 2 40
mix "$tmp/mixed.wav" 1.0 "$tmp/swish.wav" 0.8 "$tmp/grind.wav" 0.25 "$tmp/crunch.wav"
# Evened out here, before the cut, so that the compander has settled where the loop is taken.
apply "$tmp/mixed.wav" "$tmp/ski.wav" compand 0.003,0.1 -70,-70,-26,-20,0,-8 0 -30 0.004

# Cut the loop out of the steady part and join its ends.
start=0.6 # a whole stride in, after the filters have settled
apply "$tmp/ski.wav" "$tmp/body.wav" trim "$start" "$loop" fade q "$xfade" "$loop" 0
apply "$tmp/ski.wav" "$tmp/tail.wav" trim "$(awk "BEGIN { print $start + $loop }")" "$xfade" \
    fade q 0 "$xfade" "$xfade"
mix "$tmp/joined.wav" 1.0 "$tmp/body.wav" 1.0 "$tmp/tail.wav"
apply "$tmp/joined.wav" "$out" trim 0 "$loop"

# Button click: a soft wooden "tock" with a faint tick on top, 70 ms.
# A short falling sine gives the body, a few milliseconds of band-passed noise the contact;
# the low-pass keeps it soft so that it does not tire when every button plays it.
source "$(dirname "$0")/lib.sh"
out=$1 tmp=$2

synth "$tmp/body.wav" synth 0.07 sine 950/520 fade q 0.0015 0.07 0.066 fade l 0 0.07 0.07
synth "$tmp/tick.wav" synth 0.006 whitenoise highpass 2500 lowpass 6500 fade l 0 0.006 0.006 pad 0 0.064
mix "$tmp/mix.wav" 1.0 "$tmp/body.wav" 0.35 "$tmp/tick.wav"
apply "$tmp/mix.wav" "$out" lowpass 5000

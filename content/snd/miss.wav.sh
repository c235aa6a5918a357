# Miss: the bullet buries itself in the snow bank behind the targets, a dull soft thud, 0.3 s.
# Low-passed noise with a short low "whump"; nothing rings.
source "$(dirname "$0")/lib.sh"
out=$1 tmp=$2

synth "$tmp/thud.wav" synth 0.5 brownnoise lowpass 520 highpass 50 fade p 0.004 0.5 0.5 fade l 0 0.5 0.5 trim 0 0.3
synth "$tmp/whump.wav" synth 0.6 sine 120/55 fade p 0.003 0.6 0.6 fade l 0 0.6 0.6 trim 0 0.3
synth "$tmp/puff.wav" synth 0.5 pinknoise bandpass 1400 0.8q fade h 0.02 0.5 0.5 fade l 0 0.5 0.5 trim 0 0.3
mix "$tmp/mix.wav" 1.0 "$tmp/thud.wav" 0.6 "$tmp/whump.wav" 0.25 "$tmp/puff.wav"
apply "$tmp/mix.wav" "$out" compand 0.001,0.05 -70,-70,-24,-18,0,-6 0 -30 0.002 trim 0 0.3 fade t 0 0.3 0.08

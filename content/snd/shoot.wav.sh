# Shot of a small-bore biathlon rifle: a sharp crack over a short low thump, and the report
# coming back from the range's berm, 0.3 s. The sound is short and dense at its start so
# that it stays crisp while its loudness matches the other sounds.
# "fade l" over a stretch longer than the sound, then trimmed, sets a decay rate: about
# 100 dB over the fade's length.
source "$(dirname "$0")/lib.sh"
out=$1 tmp=$2

# The crack: bright noise, loud for a few milliseconds, gone within a tenth of a second.
synth "$tmp/crack.wav" synth 0.4 whitenoise highpass 900 lowpass 10000 fade p 0.0003 0.4 0.4 fade l 0 0.4 0.4 trim 0 0.2
# The thump: a falling low sine, the muzzle blast felt more than heard.
synth "$tmp/thump.wav" synth 0.5 sine 160/55 fade p 0.001 0.5 0.5 fade l 0 0.5 0.5 trim 0 0.2
# The report: darker noise with a slower decay.
synth "$tmp/body.wav" synth 0.9 pinknoise lowpass 2000 highpass 140 fade p 0.003 0.9 0.9 fade l 0 0.9 0.9 trim 0 0.3
mix "$tmp/dry.wav" 1.0 "$tmp/crack.wav" 0.6 "$tmp/thump.wav" 0.3 "$tmp/body.wav"
# A short diffuse tail with a slap from the berm 35 ms later; the compander rounds off the
# first spike only, so the crack keeps its edge.
apply "$tmp/dry.wav" "$tmp/room.wav" pad 0 0.15 reverb 30 75 40 0 35 -9
apply "$tmp/room.wav" "$out" compand 0.0002,0.03 -70,-70,-24,-20,0,-8 0 -40 0.0005 \
    trim 0 0.3 fade t 0 0.3 0.08

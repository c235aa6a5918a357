# Hit: the bullet rings the steel target, then its white cover flaps shut, 0.6 s.
# The ring is a set of inharmonic partials of a struck plate (ratios 1, 1.59, 2.14, 2.65,
# 3.16); the higher partials die away sooner, as they do in metal.
source "$(dirname "$0")/lib.sh"
out=$1 tmp=$2

base=1180
partial() {
    local name=$1 ratio=$2 decay=$3
    synth "$tmp/$name.wav" synth "$decay" sine "$(awk "BEGIN { print $base * $ratio }")" \
        fade p 0.0008 "$decay" "$decay" fade l 0 "$decay" "$decay" trim 0 0.6
}
partial p1 1.00 2.4
partial p2 1.59 1.8
partial p3 2.14 1.3
partial p4 2.65 1.0
partial p5 3.16 0.8
synth "$tmp/strike.wav" synth 0.1 whitenoise highpass 2500 fade l 0 0.1 0.1 trim 0 0.02 fade t 0 0.02 0.006
# The cover: a dull clack 70 ms after the strike.
synth "$tmp/cover.wav" synth 0.2 pinknoise bandpass 900 1.5q fade l 0 0.2 0.2 trim 0 0.04 fade t 0 0.04 0.01 pad 0.07 0
mix "$tmp/ring.wav" 1.0 "$tmp/p1.wav" 0.7 "$tmp/p2.wav" 0.55 "$tmp/p3.wav" 0.45 "$tmp/p4.wav" 0.35 "$tmp/p5.wav"
mix "$tmp/mix.wav" 0.5 "$tmp/ring.wav" 0.8 "$tmp/strike.wav" 0.7 "$tmp/cover.wav"
apply "$tmp/mix.wav" "$out" reverb 25 60 30 0 10 -8 trim 0 0.6 fade t 0 0.6 0.15

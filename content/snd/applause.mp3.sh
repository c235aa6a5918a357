# Applause after a hit: a small crowd by the range clapping, swelling in and dying away, 2.2 s.
# Each clapper is a train of short noise bursts (a sharp "exp" pulse modulating band-passed
# noise) at a rate and in a band of its own; fourteen of them at different rates and phases
# blur into applause.
source "$(dirname "$0")/lib.sh"
out=$1 tmp=$2

len=2.2
# rate (claps per second), phase (% of a cycle), band centre (Hz), gain
clappers=(
    "4.10 0 1500 1.0"
    "4.55 37 1900 0.9"
    "3.80 64 1250 1.0"
    "5.05 12 2300 0.7"
    "4.30 81 1700 0.9"
    "3.95 23 1100 0.8"
    "4.75 55 2050 0.8"
    "4.45 92 1400 1.0"
    "5.30 46 2500 0.6"
    "3.70 8 1600 0.9"
    "4.90 70 1800 0.8"
    "4.20 31 1300 0.9"
    "3.60 59 2150 0.7"
    "5.15 86 1550 0.8"
)
inputs=()
i=0
for c in "${clappers[@]}"; do
    read -r rate phase centre gain <<<"$c"
    synth "$tmp/clap$i.wav" synth "$len" whitenoise bandpass "$centre" 1.1q \
        synth "$len" exp amod "$rate" 0 "$phase" 2 80
    inputs+=("$gain" "$tmp/clap$i.wav")
    i=$((i + 1))
done
mix "$tmp/crowd.wav" "${inputs[@]}"
apply "$tmp/crowd.wav" "$out" highpass 300 reverb 50 50 70 0 20 -3 \
    compand 0.002,0.08 -70,-70,-30,-22,0,-8 0 -30 0.003 \
    fade q 0.25 "$len" 0.9 trim 0 "$len"

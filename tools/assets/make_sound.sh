#!/usr/bin/env bash
# Makes assets/touch.mp3, the soft click every button press plays.
#
# A 50 ms tick: a low sine (392 Hz, with its octave for body) under a 2 ms
# attack and a quadratic decay (two linear fades in a row: -3 dB at 10 ms,
# -11 dB at 25 ms, gone by 45 ms), plus a 10 ms breath of low-passed pink
# noise on the attack, so it reads as a tap rather than a beep. Peak about
# -10 dBFS so it never startles.
#
# lame runs with -t: without the Xing/LAME info frame, decoders that do not
# read it (SDL_mixer's among them) do not play an extra 26 ms of silence
# before the click. The 30 ms of silence padded after the tick keep the
# tail whole: without the info frame the decoder plays whole frames only, and
# its own delay pushes the last part of the tick past the second frame.
#
# Needs sox and lame (developer tools: apt-get install -y sox lame).
# sox runs with -R so its noise generator is seeded and the file is the
# same on every run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$root/assets/touch.mp3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

rate=44100
sox -R -n -r $rate -c 1 -b 16 "$work/tone.wav" \
    synth 0.05 sine 392 synth 0.05 sine mix 784 \
    fade t 0.002 0.05 0.048 fade t 0 0.05 0.048 gain -n -13
sox -R -n -r $rate -c 1 -b 16 "$work/tick.wav" \
    synth 0.010 pinknoise lowpass 1800 fade l 0 0.010 0.009 gain -n -20
sox -R -m "$work/tone.wav" "$work/tick.wav" -b 16 "$work/click.wav" \
    trim 0 0.05 gain -n -10 pad 0 0.03

lame --silent -t -m m -b 96 --noreplaygain "$work/click.wav" "$out"
echo "wrote $out"
sox "$out" -n stat 2>&1 | grep -E 'Length|Maximum amplitude|RMS +amplitude' || true

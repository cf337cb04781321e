#!/usr/bin/env bash
# A window dragged from one size to another lays the running screen out
# again: after `resize` the scene dump equals that of a fresh start at the
# new size, from small to full size and back, for the first-run setup and
# for home.
#   resize-test.sh NINEMOONS
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "resize: $*" >&2; exit 1; }
run() {  # run SIZE SCRIPT-TEXT
    printf '%b' "$2" > s.txt
    "$program" --headless --size "$1" --data-dir "$work/data" --script s.txt 2>err.txt ||
        fail "the run at $1 failed: $(cat err.txt)"
}
same() {  # same RESIZED FRESH WHAT
    [ -s "$1" ] || fail "$1 is empty"
    cmp -s "$1" "$2" || fail "$3: the dump after the resize differs from a fresh start (diff $(diff "$1" "$2" | head -c 600))"
}

# The first-run setup (a fresh data directory shows it).
run 960x640 'wait 0.1\nresize 1080x2340\nwait 0.1\ndump setup-grown.json\n'
rm -rf data
run 1080x2340 'wait 0.1\ndump setup-fresh.json\n'
grep -q '"class":"GameStart"' setup-fresh.json || fail "no setup screen on a fresh start"
same setup-grown.json setup-fresh.json "setup, 960x640 to 1080x2340"

# Home, after the setup is confirmed at the phone size (confirm at 480, 624).
run 1080x2340 'wait 0.1\ntap 480 624\nwait 0.1\nresize 960x640\nwait 0.1\ndump home-shrunk.json\nresize 1080x2340\nwait 0.1\ndump home-grown.json\n'
run 960x640 'wait 0.1\ndump home-small.json\n'
run 1080x2340 'wait 0.1\ndump home-phone.json\n'
grep -q '"class":"MainScreen"' home-phone.json || fail "no home screen after the setup"
# The two sizes lay home out differently, or the comparisons say nothing.
if cmp -s home-small.json home-phone.json; then fail "home dumps the same at both sizes"; fi
same home-shrunk.json home-small.json "home, 1080x2340 to 960x640"
same home-grown.json home-phone.json "home, 960x640 back to 1080x2340"
echo "resize: setup and home laid out again as at a fresh start, both ways"

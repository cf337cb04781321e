#!/usr/bin/env bash
# SIGTERM and SIGINT end a scripted run at its next line, the way `timeout`
# and Ctrl-C expect, and the store is closed as after any other end (no
# write-ahead log left, the next start opens it).
#   stop-signal-test.sh NINEMOONS
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "stop signal: $*" >&2; exit 1; }

# A script far longer than the second it is given: each shot writes a PNG.
{ printf 'wait 0.1\n'; for _ in $(seq 2000); do echo "shot s.png"; done; } > long.txt
for signal in TERM INT; do
    rm -rf data
    status=0
    timeout -s "$signal" -k 30 1 "$program" --headless --size 1080x2340 --data-dir data --script long.txt \
        >/dev/null 2>err.txt || status=$?
    # 124: the program ended on the signal; 137: it ignored it and was killed.
    [ "$status" -eq 124 ] || fail "SIGTERM/SIGINT left status $status: $(cat err.txt)"
    grep -q "stopped by signal" err.txt || fail "no word of the stop: $(cat err.txt)"
    [ -f data/ninemoons.db ] || fail "no store after SIG$signal"
    [ ! -e data/ninemoons.db-wal ] || fail "SIG$signal left the store open (a write-ahead log remains)"
    printf 'wait 0.1\ndump again.json\n' > again.txt
    "$program" --headless --size 1080x2340 --data-dir data --script again.txt >/dev/null 2>&1 ||
        fail "the start after SIG$signal failed"
    grep -q '"class":"' again.json || fail "the start after SIG$signal showed nothing"
done
echo "stop signal: SIGTERM and SIGINT end a scripted run, the store closed and reopened"

#!/usr/bin/env bash
# The store's files through the real program: a data folder it makes is
# 0700 and the store 0600 whatever the umask; a store that others could
# read is tightened at start and the user told once; a second program on
# the same folder (here flock(1) holding the lock) is refused with a clear
# line and changes nothing.
#   store-files-test.sh NINEMOONS
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "store files: $*" >&2; exit 1; }
mode() { stat -c %a "$1"; }
printf 'wait 0.1\n' > s.txt
run() { "$program" --headless --size 1080x2340 --data-dir "$work/data/notes" --script s.txt >/dev/null 2>err.txt; }

(umask 000; run) || fail "the first start failed: $(cat err.txt)"
db=data/notes/ninemoons.db
[ "$(mode data/notes)" = 700 ] || fail "the data folder is $(mode data/notes)"
[ "$(mode $db)" = 600 ] || fail "the store is $(mode $db)"
[ "$(mode $db.lock)" = 600 ] || fail "the lock file is $(mode $db.lock)"
if grep -q "store" err.txt; then fail "a fresh start said: $(cat err.txt)"; fi

chmod 644 $db
run || fail "the start on a readable store failed: $(cat err.txt)"
grep -q "yours alone" err.txt || fail "the user was not told of the tightened store: $(cat err.txt)"
[ "$(mode $db)" = 600 ] || fail "the store stayed $(mode $db)"
run || fail "the next start failed"
if grep -q "yours alone" err.txt; then fail "the next start said it again"; fi

before=$(md5sum < $db)
status=0
flock -n $db.lock "$program" --headless --data-dir "$work/data/notes" --script s.txt >/dev/null 2>err.txt || status=$?
[ "$status" -eq 1 ] || fail "a second program got status $status"
grep -q "in use by another Nine Moons program" err.txt || fail "the second program said: $(cat err.txt)"
[ "$before" = "$(md5sum < $db)" ] || fail "the refused program changed the store"
run || fail "the start after the other program failed"
echo "store files: folder 0700, store 0600, tightened once, a second program refused"

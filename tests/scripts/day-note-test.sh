#!/usr/bin/env bash
# The day note screen through the real program: a first start completes the
# setup, then day-note.txt opens day 15 from the home calendar, toggles
# intercourse, saves a symptom and a temperature, goes home and opens the day
# again. Checks what each screen showed and the day value in the store.
#   day-note-test.sh NINEMOONS DAY_NOTE_SCRIPT
set -euo pipefail
program=$1
script=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "day note: $*" >&2; exit 1; }
has() { grep -q -- "$2" "$1" || fail "$1 lacks $2"; }
run() { "$program" --headless --size 1080x2340 --data-dir "$work/data" --script "$1" 2>/dev/null || fail "the run of $1 failed"; }

# First start: lock -> home -> setup; confirm the date the picker offers.
printf 'wait 0.1\ntap 480 624\nwait 0.1\ndump 0-home.json\n' > setup.txt
run setup.txt
has 0-home.json '"class":"MainScreen"'

# Day 15 exists in every month; its cell is the button tagged 15.
cell=$(grep -m1 '"class":"Button","tag":15,' 0-home.json) || fail "home shows no day 15"
day=$(echo "$cell" | sed -E 's/.*"x":([-0-9.]+),"y":([-0-9.]+),"w":([0-9.]+),"h":([0-9.]+).*/\1 \2 \3 \4/' |
      awk '{ printf "%.1f %.1f", $1 + $3 / 2, $2 + $4 / 2 }')
sed "s/@DAY@/$day/" "$script" > day-note.txt
run day-note.txt

has 1-note.json '"class":"ListNote"'
has 1-note.json '"name":"title","text":"[A-Za-z]*, [A-Za-z]* 15, [0-9]*"'
has 2-saved.json '"name":"value.symptoms","text":"cramps"'
has 2-saved.json '"name":"value.temperature","text":"36.60"'
has 3-home.json '"class":"MainScreen"'
# The day's cell now shows the marked-day image.
grep -q '"class":"Button","tag":15,"name":"[^"]*","text":"","image":"img/bt/btExPreiods.png"' 3-home.json ||
    fail "home does not mark day 15"
has 4-again.json '"class":"ListNote"'
has 4-again.json '"name":"value.symptoms","text":"cramps"'
has 4-again.json '"name":"value.temperature","text":"36.60"'

# The store: the index lists the day once and the day value is exact.
db=data/ninemoons.db
expected='true|cramps||36.60|||||'
if command -v sqlite3 >/dev/null; then
    index=$(sqlite3 "$db" "select value from kv where key = 'listNote'")
    [[ $index =~ ^15-[0-9]+-[0-9]+,$ ]] || fail "the index reads '$index'"
    key=${index%,}
    value=$(sqlite3 "$db" "select value from kv where key = '$key'")
    [ "$value" = "$expected" ] || fail "day $key holds '$value', not '$expected'"
else
    # Without the sqlite3 shell: the row's bytes are the key, the kind (2,
    # text) and the value, in the file or its write-ahead log.
    files=("$db")
    [ -f "$db-wal" ] && files+=("$db-wal")
    key=$(grep -a -h -o '15-[0-9]*-[0-9]*,' "${files[@]}" | head -n 1) || true
    [ -n "$key" ] || fail "no index entry"
    key=${key%,}
    grep -a -q -F "$(printf '%s\002%s' "$key" "$expected")" "${files[@]}" ||
        fail "day $key does not hold '$expected'"
fi
echo "day note: day $key opened from home, saved, left and read back: $expected"

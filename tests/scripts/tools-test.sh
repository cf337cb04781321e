#!/usr/bin/env bash
# The kick counter, the contraction timer and the export for the midwife
# through the real program. tools.txt counts kicks from home, times a
# contraction and notes a Vietnamese symptom; then the notes are exported
# without a window (--export) and read back: the CSV with Python's csv
# module, the PDF with poppler's pdftotext. A passcode, once set, must be
# given on standard input; a wrong one writes nothing. Last, the settings
# row writes both files into the data folder's exports/.
#   tools-test.sh NINEMOONS TOOLS_SCRIPT
set -euo pipefail
program=$1
script=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "tools: $*" >&2; exit 1; }
has() { grep -q -- "$2" "$1" || fail "$1 lacks $2"; }
hasText() { grep -qF -- "$2" "$1" || fail "$1 lacks $2"; }
run() { "$program" --headless --size 1080x2340 --data-dir "$work/data" --script "$1" 2>/dev/null || fail "the run of $1 failed"; }
note='Đau lưng, "nhẹ" và mệt'
# The centre of the first node in a dump that matches a pattern.
centre() {
    local line
    line=$(grep -m1 -- "$2" "$1") || fail "$1 has no $2"
    echo "$line" | sed -E 's/.*"x":([-0-9.]+),"y":([-0-9.]+),"w":([0-9.]+),"h":([0-9.]+).*/\1 \2 \3 \4/' |
        awk '{ printf "%.1f %.1f", $1 + $3 / 2, $2 + $4 / 2 }'
}

# 1. Kicks from home, a contraction from the menu, a note.
run "$script"
has 1-home.json '"name":"kickEntry"'
has 2-kick.json '"class":"KickLayer"'
has 3-kick-running.json '"name":"count","text":"3"'
has 3-kick-running.json '"name":"elapsed","text":"movements  ·  1:30"'
has 4-kick-kept.json '"name":"session.0","text":"[0-9/]* [0-9:]*  ·  3 movements  ·  1:30  ·  less than usual"'
has 4-kick-kept.json 'call your maternity unit now'
has 5-contractions.json '"class":"ContractionLayer"'
has 5-contractions.json '"name":"contraction.0","text":"[0-9:]*  ·  length 0:55"'
has 5-contractions.json '"name":"hour.count","text":"Contractions: 1"'
# The row shows the note's beginning; the exports below hold all of it.
hasText 6-note.json '"name":"value.symptoms","text":"Đau lưng, '

# 2. The exports, without a window.
"$program" --data-dir "$work/data" --export notes.csv || fail "the CSV export failed"
"$program" --data-dir "$work/data" --export report.pdf || fail "the PDF export failed"
python3 - "$note" <<'PY' || fail "the CSV does not read back"
import csv, sys
with open("notes.csv", newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
assert rows[0][0] == "Date" and len(rows[0]) == 8, rows[0]
assert len(rows) == 2, rows
assert rows[1][2] == sys.argv[1], rows[1]
PY
pdftotext -enc UTF-8 report.pdf report.txt || fail "pdftotext cannot read the report"
hasText report.txt "$note"
has report.txt 'Kick counter'
has report.txt '3 movements · 1:30 · less than usual'
has report.txt 'length 0:55'
if "$program" --data-dir "$work/data" --export notes.txt 2>err.txt; then fail "an export to .txt succeeded"; fi
has err.txt '^ninemoons: the export file must end in .csv or .pdf'

# 3. A passcode set from settings: the export asks for it.
cat > pass.txt <<'SCRIPT'
wait 0.1
tap 63 1997
wait 0.4
tap 140 1288
wait 0.1
tap 480 1012
tap 480 1243
type 123456
enter
type 123456
enter
SCRIPT
run pass.txt
echo 123456 | "$program" --data-dir "$work/data" --export locked.csv || fail "the right passcode was refused"
hasText locked.csv 'Đau lưng, ""nhẹ"" và mệt'
if echo 000000 | "$program" --data-dir "$work/data" --export wrong.csv 2>err.txt; then fail "a wrong passcode exported"; fi
has err.txt '^ninemoons: wrong passcode$'
[ ! -e wrong.csv ] || fail "a wrong passcode left a file"
if "$program" --data-dir "$work/data" --export none.csv </dev/null 2>err.txt; then fail "no passcode exported"; fi
has err.txt 'passcode is set'

# 4. The settings row: both files into the data folder's exports/, the path shown.
printf 'wait 0.1\ndump lock.json\n' > lock.txt
run lock.txt
box=$(centre lock.json '"class":"EditBox","tag":-1,"name":"passcode"')
login=$(centre lock.json '"class":"MyMenuItemSprite","tag":1,')
cat > export.txt <<SCRIPT
wait 0.1
tap $box
type 123456
tap $login
wait 0.1
tap 63 1997
wait 0.4
tap 140 1288
wait 0.1
drag 480 400 480 900
wait 1
dump 7-settings.json
SCRIPT
run export.txt
row=$(centre 7-settings.json '"class":"Button","tag":21,')
printf '%s\ntap %s\nwait 0.1\ndump 8-exported.json\n' "$(cat export.txt)" "$row" > export2.txt
run export2.txt
has 8-exported.json "Saved for your midwife in\\\\n$work/data/exports\\\\nninemoons-[0-9-]*.csv\\\\nninemoons-[0-9-]*.pdf"
ls data/exports/ninemoons-*.csv data/exports/ninemoons-*.pdf >/dev/null || fail "exports/ lacks the files"
echo "tools: kicks and a contraction kept; the CSV and the PDF read back with the Vietnamese note; the passcode guards the export"

#!/usr/bin/env bash
# The settings screen through the real program. settings.txt completes the
# setup and chooses Sunday, Vietnamese and the passcode 123456; the next
# start must ask for the passcode and then show home in Vietnamese with
# Sunday first. A day note saved after that and then deleted from settings
# must leave nothing of the day in the store file, while the passcode and
# the language survive the deletion.
#   settings-test.sh NINEMOONS SETTINGS_SCRIPT
set -euo pipefail
program=$1
script=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "settings: $*" >&2; exit 1; }
has() { grep -q -- "$2" "$1" || fail "$1 lacks $2"; }
lacks() { if grep -q -- "$2" "$1"; then fail "$1 shows $2"; fi; }
run() { "$program" --headless --size 1080x2340 --data-dir "$work/data" --script "$1" 2>/dev/null || fail "the run of $1 failed"; }
# The centre of the first node in a dump that matches a pattern.
centre() {
    local line
    line=$(grep -m1 -- "$2" "$1") || fail "$1 has no $2"
    echo "$line" | sed -E 's/.*"x":([-0-9.]+),"y":([-0-9.]+),"w":([0-9.]+),"h":([0-9.]+).*/\1 \2 \3 \4/' |
        awk '{ printf "%.1f %.1f", $1 + $3 / 2, $2 + $4 / 2 }'
}
# The x of a visible label's left edge.
labelX() {
    grep -m1 -- "\"class\":\"Label\",\"tag\":-1,\"name\":\"\",\"text\":\"$2\"" "$1" |
        sed -E 's/.*"x":([-0-9.]+).*/\1/'
}

# 1. Setup, home, menu, settings; Sunday, Vietnamese, a passcode.
run "$script"
has 1-home.json '"class":"MainScreen"'
has 2-settings.json '"class":"SettingLayer"'
has 2-settings.json '"name":"title","text":"Settings"'
has 3-week.json '"class":"Button","tag":33,"name":"1","text":"","image":"img/bannerBT.png"'
has 3-week.json '"class":"Button","tag":32,"name":"2","text":"","image":"img/bannerBT2.png"'
has 4-vietnamese.json '"class":"SettingLayer"'
has 4-vietnamese.json '"name":"title","text":"Cài đặt"'
lacks 4-vietnamese.json '"name":"panel.language"'  # the rebuilt screen shows its list
has 5-saved.json '"name":"title","text":"Cài đặt"'  # saved and closed: the list again
lacks 5-saved.json '"name":"passcode"'

# 2. The next start asks for the passcode; after it, home in Vietnamese with
# Sunday ("CN") in the first column.
printf 'wait 0.1\ndump 6-lock.json\n' > lock.txt
run lock.txt
has 6-lock.json '"class":"PassLogin"'
box=$(centre 6-lock.json '"class":"EditBox","tag":-1,"name":"passcode"')
login=$(centre 6-lock.json '"class":"MyMenuItemSprite","tag":1,')
printf 'wait 0.1\ntap %s\ntype 123456\ntap %s\nwait 0.1\ndump 7-home.json\nshot 7-home.png\n' "$box" "$login" > unlock.txt
run unlock.txt
has 7-home.json '"class":"MainScreen"'
has 7-home.json '"name":"monthTitle","text":"Tháng '
sunday=$(labelX 7-home.json CN)
monday=$(labelX 7-home.json T2)
[ -n "$sunday" ] && [ -n "$monday" ] || fail "home shows no Vietnamese weekday names"
awk -v s="$sunday" -v m="$monday" 'BEGIN { exit !(s < m) }' || fail "Sunday ($sunday) is not left of Monday ($monday)"

# 3. Unlock again, save a note on day 15, then delete everything from settings.
day=$(centre 7-home.json '"class":"Button","tag":15,')
cat > note.txt <<SCRIPT
wait 0.1
tap $box
type 123456
tap $login
wait 0.1
tap $day
wait 0.1
# The day note: intercourse, then a symptom typed into its dialog and saved.
tap 480 1632
tap 480 1476
tap 480 1411
type cramps
tap 720 1141
dump 8-note.json
back
wait 0.1
tap 63 1997
wait 0.4
tap 140 1288
wait 0.1
# Data deletion (the sixth row), then its OK item (the right-hand one).
tap 480 751
dump 9-delete.json
tap 720 1450
wait 0.1
dump 10-setup.json
SCRIPT
run note.txt
has 8-note.json '"name":"value.symptoms","text":"cramps"'
has 9-delete.json '"name":"panel.delete"'
has 10-setup.json '"class":"GameStart"'

# Nothing of the day is left in the store's file (nor in a write-ahead log).
files=(data/ninemoons.db)
[ -f data/ninemoons.db-wal ] && files+=(data/ninemoons.db-wal)
if grep -a -q -e 'cramps' -e '15-[0-9]*-[0-9]*,' "${files[@]}"; then fail "the deleted note is still in the store file"; fi
if grep -a -q 'kStartDate' "${files[@]}"; then fail "the pregnancy start is still stored"; fi

# 4. The passcode and the language survived the deletion.
printf 'wait 0.1\ndump 11-lock.json\n' > again.txt
run again.txt
has 11-lock.json '"class":"PassLogin"'
has 11-lock.json '"text":"Nhập mật khẩu"'
echo "settings: Sunday, Vietnamese and a passcode chosen; the lock asked for it; home began on Sunday in Vietnamese; the deleted note left nothing in the store"

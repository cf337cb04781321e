#!/usr/bin/env bash
# The reminders through the real program, at 1080 x 2340 and at 960 x 640:
# home's bell opens the reminders screen; an appointment added in its panel
# (today's date a year on, titled in Vietnamese) is listed, stored under
# "appointments", and shown on home's Reminder strip; the tablet switch
# stores the daily reminder, which home then shows as the next one.
#   reminders-test.sh NINEMOONS
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "reminders: $*" >&2; exit 1; }
has() { grep -q -- "$2" "$1" || fail "$1 lacks $2"; }
# The centre of the first node in a dump that matches a pattern.
centre() {
    local line
    line=$(grep -m1 -- "$2" "$1") || fail "$1 has no $2"
    echo "$line" | sed -E 's/.*"x":([-0-9.]+),"y":([-0-9.]+),"w":([0-9.]+),"h":([0-9.]+).*/\1 \2 \3 \4/' |
        awk '{ printf "%.1f %.1f", $1 + $3 / 2, $2 + $4 / 2 }'
}

for size in 1080x2340 960x640; do
    data="$work/data-$size"
    run() { "$program" --headless --size "$size" --data-dir "$data" --script "$1" 2>/dev/null || fail "the run of $1 at $size failed"; }
    # The first start: confirm the date the setup offers.
    printf 'wait 0.1\ndump setup.json\n' > setup.txt
    run setup.txt
    confirm=$(centre setup.json '"class":"MyMenuItemSprite","tag":6,')
    printf 'wait 0.1\ntap %s\nwait 0.1\ndump home.json\n' "$confirm" > confirm.txt
    run confirm.txt
    has home.json '"class":"MainScreen"'
    has home.json '"class":"WeekCard"'
    has home.json '"name":"weeksAndDays","text":"[0-9]* weeks* [0-9]* days*"'
    bell=$(centre home.json '"name":"reminders"')

    printf 'wait 0.1\ntap %s\nwait 0.1\ndump list.json\n' "$bell" > list.txt
    run list.txt
    has list.json '"class":"ReminderLayer"'
    has list.json '"name":"noAppointments"'
    add=$(centre list.json '"name":"add"')
    switch=$(centre list.json '"name":"tabletSwitch"')

    printf 'wait 0.1\ntap %s\nwait 0.1\ntap %s\nwait 0.1\ndump panel.json\n' "$bell" "$add" > panel.txt
    run panel.txt
    has panel.json '"name":"panel.appointment"'
    year=$(centre panel.json '"class":"MyMenuItemSprite","tag":4,"name":""')
    box=$(centre panel.json '"name":"appointmentTitle"')
    save=$(centre panel.json '"class":"MyMenuItemSprite","tag":12,')

    cat > add.txt <<SCRIPT
wait 0.1
tap $bell
wait 0.1
tap $add
wait 0.1
tap $year
tap $box
type Siêu âm lần 2
tap $save
wait 0.1
dump saved.json
shot reminders-$size.png
back
wait 0.1
dump again.json
SCRIPT
    run add.txt
    has saved.json '"class":"ReminderLayer"'
    has saved.json '"name":"rowTitle","text":"Siêu âm lần 2"'
    has again.json '"class":"MainScreen"'
    has again.json '"name":"nextReminder","text":"[^"]*Siêu âm lần 2"'

    # The daily tablet, switched on, comes before next year's appointment.
    printf 'wait 0.1\ntap %s\nwait 0.1\ntap %s\nback\nwait 0.1\ndump tablet.json\n' "$bell" "$switch" > tablet.txt
    run tablet.txt
    has tablet.json '"name":"nextReminder","text":"Tablet 08:00"'

    db="$data/ninemoons.db"
    files=("$db")
    [ -f "$db-wal" ] && files+=("$db-wal")
    next=$(( $(date +%Y) + 1 ))
    grep -a -q -E "$next-[0-9]{2}-[0-9]{2} 09:00 Siêu âm lần 2" "${files[@]}" || fail "the store holds no appointment at $size"
    grep -a -q "on 08:00" "${files[@]}" || fail "the store holds no tablet reminder at $size"
done

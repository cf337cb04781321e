#!/usr/bin/env bash
# The online screens through the real program and the real service, started
# here the way ./run starts it (loopback, a store of its own), with scripted
# runs whose `wait` lines also wait for the service's replies.
#   online-test.sh NINEMOONS NINEMOONS_SERVICE chat
#       --offline: the chat sends nothing (the access log stays empty) and
#       says "no connection" once; then online, a post shows in the list.
#   online-test.sh NINEMOONS NINEMOONS_SERVICE backup
#       settings, backup row, e-mail and password, backup; then a fresh data
#       directory restores the notes and home marks the restored days.
# Each run starts again from home (the store keeps what earlier runs did),
# and the controls are found in the dumps of the runs before it.
set -euo pipefail
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
program=$(absolute "$1")
service_program=$(absolute "$2")
mode=$3
work=$(mktemp -d)
service_pid=""
cleanup() {
    if [ -n "$service_pid" ]; then
        kill "$service_pid" 2>/dev/null || true
        wait "$service_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

fail() { echo "online ($mode): $*" >&2; exit 1; }
has() { grep -q -- "$2" "$1" || fail "$1 lacks $2"; }
# The centre of the first node in a dump whose line matches the pattern.
centre() {
    local line
    line=$(grep -m1 -- "$2" "$1") || fail "$1 shows no $2"
    echo "$line" | sed -E 's/.*"x":([-0-9.]+),"y":([-0-9.]+),"w":([0-9.]+),"h":([0-9.]+).*/\1 \2 \3 \4/' |
        awk '{ printf "%.1f %.1f", $1 + $3 / 2, $2 + $4 / 2 }'
}
# run DATA_DIR SCRIPT [OPTIONS...]
run() {
    local data=$1 script=$2
    shift 2
    "$program" --headless --size 1080x2340 --data-dir "$data" --service "$service_url" "$@" \
        --script "$script" 2>/dev/null || fail "the run of $script failed"
}

mkdir -m 700 service
"$service_program" --listen 127.0.0.1 --port 0 --data-dir service --access-log access.log >listening 2>service.log &
service_pid=$!
for _ in $(seq 200); do
    [ -s listening ] && break
    kill -0 "$service_pid" 2>/dev/null || fail "the service did not start: $(cat service.log)"
    sleep 0.05
done
port=$(head -n 1 listening)
port=${port##* }
[ -n "$port" ] || fail "the service did not say where it listens"
service_url="http://127.0.0.1:$port/"

# A first start on a fresh data directory: the setup, confirmed; then home.
setup() {
    printf 'wait 0.1\ntap 480 624\nwait 0.1\ndump %s\n' "$2" > setup.txt
    run "$1" setup.txt
    has "$2" '"class":"MainScreen"'
}

# The left drawer of the slide-out menu, open.
setup one one-home.json
printf 'wait 0.1\ntap %s\nwait 0.5\ndump drawer.json\n' "$(centre one-home.json '"name":"menuLeft"')" > drawer.txt
run one drawer.txt
openMenu="tap $(centre one-home.json '"name":"menuLeft"')
wait 0.5"
chat=$(centre drawer.json '"tag":3,"name":"","text":"","image":"img/menu/btChat.png"')
settings=$(centre drawer.json '"tag":2,"name":"","text":"","image":"img/menu/btSt.png"')

if [ "$mode" = chat ]; then
    # Offline: the chat, without a name, hands over to the sign-up screen.
    printf '%s\ntap %s\nwait 0.1\ndump signup.json\n' "$openMenu" "$chat" > signup.txt
    run one signup.txt --offline
    has signup.json '"class":"SignUpLayer"'
    printf '%s\ntap %s\nwait 0.1\ntap %s\ntype Lan\nenter\ntap %s\nwait 0.1\ndump offline.json\nwait 25\ndump later.json\n' \
        "$openMenu" "$chat" "$(centre signup.json '"name":"name"')" "$(centre signup.json '"name":"continue"')" > offline.txt
    run one offline.txt --offline
    has offline.json '"class":"ChatLayer"'
    has offline.json '"text":"No internet connection. Please connect and try again."'
    # Three more polls while the box is shown: still one box.
    [ "$(grep -c '"name":"messagebox"' later.json)" -eq 1 ] || fail "the offline notice was stacked"
    [ ! -s access.log ] || fail "an offline run reached the service: $(cat access.log)"

    # Online, the name is stored: the chat opens, posts, and shows the post.
    printf '%s\ntap %s\nwait 1\ndump chat.json\n' "$openMenu" "$chat" > chat.txt
    run one chat.txt
    has chat.json '"class":"ChatLayer"'
    printf '%s\ntap %s\nwait 1\ntap %s\ntype Xin chào các mẹ\nenter\ntap %s\nwait 1\ndump posted.json\nshot posted.png\n' \
        "$openMenu" "$chat" "$(centre chat.json '"name":"message"')" "$(centre chat.json '"name":"send"')" > post.txt
    run one post.txt
    # Her own message stands on the right, in a bubble, without her name.
    has posted.json '"name":"text","text":"Xin chào các mẹ"'
    has posted.json '"name":"bubble"'
    ! grep -q '"name":"sender"' posted.json || fail "her own message carries her name"
    grep -q 'POST /SendChat.ashx 200' access.log || fail "the post did not reach the service"
    echo "online (chat): offline sends nothing and says so once; online the post shows in the list"
    exit 0
fi

# Backup: notes on days 15 and 16 of the month home shows.
for day in 15 16; do
    cell=$(centre one-home.json "\"class\":\"Button\",\"tag\":$day,")
    printf 'wait 0.1\ntap %s\nwait 0.1\ntap 480 1632\nback\nwait 0.1\n' "$cell" > note-$day.txt
    run one note-$day.txt
done

printf '%s\ntap %s\nwait 0.1\ndump settings.json\n' "$openMenu" "$settings" > settings.txt
run one settings.txt
has settings.json '"class":"SettingLayer"'
toBackup="$openMenu
tap $settings
wait 0.1
tap $(centre settings.json '"tag":18,')
wait 0.1"
printf '%s\ndump backup.json\n' "$toBackup" > backup.txt
run one backup.txt
has backup.json '"class":"SaveData"'
account="tap $(centre backup.json '"name":"email"')
type lan@example.com
enter
tap $(centre backup.json '"name":"password"')
type secret7
enter"
# A new account on this phone: she agrees (Enter) and types the password
# again in the box that opens, where Enter backs up.
printf '%s\n%s\ntap %s\nwait 0.1\nenter\nwait 0.1\ntype secret7\nenter\nwait 20\ndump backed-up.json\nshot backed-up.png\n' \
    "$toBackup" "$account" "$(centre backup.json '"name":"backup"')" > back-up.txt
run one back-up.txt
has backed-up.json '"text":"Backup complete: every day of your notes is saved online."'

# A fresh data directory restores them; home then marks both days.
setup two two-home.json
printf '%s\n%s\ntap %s\nwait 20\ndump restored.json\nback\nback\nback\nwait 0.1\ndump home.json\nshot home.png\n' \
    "$toBackup" "$account" "$(centre backup.json '"name":"restore"')" > restore.txt
run two restore.txt
has restored.json '"text":"Restore finished.'
has home.json '"class":"MainScreen"'
for day in 15 16; do
    grep -q "\"class\":\"Button\",\"tag\":$day,\"name\":\"[^\"]*\",\"text\":\"\",\"image\":\"img/bt/btExPreiods.png\"" home.json ||
        fail "home does not mark the restored day $day"
done
echo "online (backup): backed up from one data directory, restored into another, days 15 and 16 marked"

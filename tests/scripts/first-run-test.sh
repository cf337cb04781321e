#!/usr/bin/env bash
# Runs the first-run script through the real program on a fresh data
# directory, checks that it went lock -> home -> setup -> confirm -> home,
# then starts the program again on the same directory and checks that it
# lands straight on home.
#   first-run-test.sh NINEMOONS FIRST_RUN_SCRIPT
set -euo pipefail
program=$1
script=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "first run: $*" >&2; exit 1; }
has() { grep -q -- "$2" "$1" || fail "$1 lacks $2"; }

"$program" --headless --size 1080x2340 --data-dir "$work/data" --script "$script" 2>/dev/null \
    || fail "the first run failed"
has 1-setup.json '"class":"GameStart"'
has 1-setup.json '"name":"confirm"'
has 2-home.json '"class":"MainScreen"'
has 2-home.json '"name":"countdown","text":"[0-9]* months*  [0-9]* days*  [0-9]* hours* left"'
has 2-home.json '"name":"today","text":"[^"]*: [^"]*, [0-9]\{4\}"'
has 2-home.json '"name":"monthTitle"'
has 2-home.json '"class":"Button","tag":15,'
[ "$(grep -c '"class":"Button"' 2-home.json)" -ge 28 ] || fail "the calendar has too few day cells"

printf 'wait 0.1\ndump again.json\n' > again.txt
"$program" --headless --size 1080x2340 --data-dir "$work/data" --script again.txt 2>/dev/null \
    || fail "the second run failed"
has again.json '"class":"MainScreen"'
if grep -q '"class":"GameStart"' again.json; then fail "the second run showed the setup again"; fi
echo "first run: lock, home, setup, confirm, home; second run: home"

#!/usr/bin/env bash
# Options and script lines that are not what they claim are refused with one
# line and exit code 2: numbers must be plain and finite ("nan", "inf",
# exponents, hex, blanks and signs in a size are not), and a bad line is
# shown escaped and shortened, never as raw bytes that drive the terminal or
# end the message at a NUL.
#   bad-input-test.sh NINEMOONS
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "bad input: $*" >&2; exit 1; }

# Runs the program; it must stop with status 2 and one line on stderr (a
# size wrongly taken runs the one-line script ok.txt and ends).
printf 'wait 0\n' > ok.txt
refused() {
    local status=0
    timeout -k 5 30 "$program" --headless --data-dir "$work/data" --script ok.txt "$@" >/dev/null 2>err.txt ||
        status=$?
    [ "$status" -eq 2 ] || fail "status $status for: $* ($(cat err.txt))"
    [ "$(wc -l < err.txt)" -eq 1 ] || fail "not one line for: $*: $(cat err.txt)"
}
script() { printf '%b' "$1" > s.txt; refused --script s.txt; }

for size in ' 100x 200' '+100x+200' '100x200 ' '100 x200' '0x100x200' '100x' 'x200' '1e3x200' '-100x200'; do
    refused --size "$size"
done
# A theme is light, dark or system, as written.
for theme in '' 'Dark' 'night' ' dark' 'dark '; do
    refused --theme "$theme"
done
refused --theme
for line in 'wait nan' 'wait inf' 'wait -1' 'wait 1e2' 'tap nan 5' 'tap 5 inf' 'tap -inf 5' \
            'tap 0x10 5' 'tap 1e3 5' 'tap 5 +5' 'tap 5' 'drag 1 2 3 nan' 'wait  0x1p3' \
            'resize 100' 'resize 0x100' 'resize 100x0' 'resize 1e3x200' 'resize 100x200x3' 'resize 99999x200' \
            'resize -100x200' 'resize 100 200'; do
    script "$line\n"
done

# A binary script: escape, NUL and bytes that are no UTF-8, then more text.
script 'tap \033[31mred\000tail\377 1\n'
grep -q 'tail' err.txt || fail "the message stops at the NUL: $(cat err.txt)"
grep -q -F '\x1B' err.txt || fail "the escape is not shown escaped: $(cat err.txt)"
grep -q -F '\x00' err.txt || fail "the NUL is not shown escaped: $(cat err.txt)"
grep -q -F '\xFF' err.txt || fail "a stray byte is not shown escaped: $(cat err.txt)"
if LC_ALL=C grep -q -P '[\x00-\x08\x0B-\x1F\x7F]' err.txt; then fail "raw control bytes reach the terminal"; fi
# A long line is shortened.
script "tap $(printf 'x%.0s' $(seq 500)) 1\n"
[ "$(wc -c < err.txt)" -lt 200 ] || fail "a long line is shown whole"
# Vietnamese in a bad line stays readable.
script 'nhấn 1 2\n'
grep -q 'nhấn' err.txt || fail "UTF-8 text is escaped: $(cat err.txt)"

# What is plain stays accepted.
printf 'wait 0.5\ntap -3 .5\ntap 480 624.25\nresize 200x100\nwait 0\n' > good.txt
"$program" --headless --size 100x200 --data-dir "$work/data" --script good.txt >/dev/null 2>err.txt ||
    fail "plain numbers refused: $(cat err.txt)"
echo "bad input: sizes and script numbers refused unless plain; bad lines shown escaped"

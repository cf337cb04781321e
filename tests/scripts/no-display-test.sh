#!/usr/bin/env bash
# Started without a display, the program says so in one line of its own
# (nothing from SDL or the libraries under it) and names --headless; with a
# display that does not answer, likewise.
#   no-display-test.sh NINEMOONS
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "no display: $*" >&2; exit 1; }

check() {
    local what=$1
    shift
    local code=0
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" "$program" --data-dir "$work/data" \
        >"$work/out" 2>"$work/err" || code=$?
    [ "$code" -eq 1 ] || fail "$what: exit code $code, not 1"
    [ ! -s "$work/out" ] || fail "$what: printed on stdout: $(cat "$work/out")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: more than one line: $(cat "$work/err")"
    grep -q '^ninemoons: .*--headless' "$work/err" || fail "$what: $(cat "$work/err")"
}

check "no DISPLAY" -u DISPLAY
check "a display nobody serves" DISPLAY=:4242
echo "no display: one line of our own each time"

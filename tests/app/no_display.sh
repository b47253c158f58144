#!/usr/bin/env bash
# Usage: no_display.sh PATH_TO_DUDAVAVO
# Without a display the program must exit with status 1 and a clear message,
# whether no display is named or the named one cannot be reached.
set -u
exe=$1
fail=0
check() {
    local what=$1; shift
    out=$("$@" 2>&1); rc=$?
    if [ $rc -ne 1 ]; then echo "FAIL $what: exit status $rc, expected 1"; fail=1; fi
    if ! grep -q "немає графічного дисплея" <<<"$out"; then echo "FAIL $what: no clear message in: $out"; fail=1; fi
}
check "no DISPLAY" timeout 20 "$exe"
check "unreachable DISPLAY" env DISPLAY=:87 timeout 20 "$exe"
[ $fail -eq 0 ] && echo "PASS no_display"
exit $fail

#!/usr/bin/env bash
# Usage: xvfb_start.sh PATH_TO_DUDAVAVO
# Starts the program on a virtual X display as a user would and checks that it
# stays up with its main window and the caption of a first start.
set -u
exe=$1
if [ "${2:-}" != "--inside" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$exe" --inside
fi
export XDG_DATA_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_DATA_HOME"' EXIT
"$exe" &
pid=$!
caption='Dudavavo 3.1 - Налаштування макету: "За замовчуванням"'
for _ in $(seq 1 50); do
    sleep 0.2
    if xwininfo -root -tree 2>/dev/null | grep -qF "$caption"; then
        sleep 1
        if kill -0 $pid 2>/dev/null; then
            [ -d "$XDG_DATA_HOME/Rividire" ] || { echo "FAIL: data folder not created"; kill $pid; exit 1; }
            kill $pid
            wait $pid 2>/dev/null
            echo "PASS xvfb_start"
            exit 0
        fi
        echo "FAIL: the program ended after showing its window"
        exit 1
    fi
    kill -0 $pid 2>/dev/null || { echo "FAIL: the program ended before showing its window"; exit 1; }
done
echo "FAIL: no window with the caption: $caption"
xwininfo -root -tree
kill $pid
exit 1

#!/usr/bin/env bash
# Drives the real Dravenor on a loaded machine, looking for a run that ends in a signal (an abort, a
# crash) rather than with its message. Not a test: it takes minutes and depends on the machine's load.
#
#   bench/downloader/stress/stress.sh [BUILD_DIR] [ROUNDS]       (defaults: build, 5)
#
# Each round runs three cases against a server on 127.0.0.1 (server.py), under Xvfb, with every core
# kept busy by shell loops and core dumps on:
#   stalled  the server accepts and never answers; the pages time out (60 s) and the boxes are answered
#   nested   the open-end page is nested 500,000 deep, the rest is 404; the boxes are answered
#   closed   the server stalls and the window is closed two seconds into the run
# Boxes and the window are closed as a window manager closes them (close_window.c, WM_DELETE_WINDOW).
# A run that ends by a signal keeps its folder under $STRESS_OUT (default /tmp/dravenor-stress) with the
# core file and gdb's backtrace of every thread. Needs Xvfb, xdotool, gdb, python3 and a C compiler
# (apt-get install xvfb xdotool gdb python3 gcc libx11-dev).
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
rounds=${2:-5}
out=${STRESS_OUT:-/tmp/dravenor-stress}
mkdir -p "$out"
cc -O1 -o "$out/close_window" "$here/close_window.c" -lX11 || exit 1
ulimit -c unlimited

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
sleep 1

busy=()
for _ in $(seq "$(nproc)"); do
    (while :; do :; done) &
    busy+=($!)
done
cleanup() {
    kill "${busy[@]}" "$xvfb" 2>/dev/null
}
trap cleanup EXIT

windows_named() {
    xdotool search --name "^$1\$" 2>/dev/null
}

# One case: prints "case: exit N, boxes M" and keeps the folder when the run died by a signal.
run_case() {
    local case=$1 round=$2
    local dir
    dir=$(mktemp -d "$out/$case-$round-XXXX")
    cp "$build/bin/jijindata.rdlc" "$dir/"
    local mode=$case source=auto
    [ "$case" = nested ] || mode=stalled
    [ "$case" = stalled ] && source=pages
    python3 "$here/server.py" "$mode" "$dir/port" &
    local server=$!
    while [ ! -s "$dir/port" ]; do sleep 0.1; done
    local url="http://127.0.0.1:$(cat "$dir/port")"
    (cd "$dir" && QUILLMERE_HOME=$dir QUILLMERE_RANKING_URL=$url QUILLMERE_SERVICE_URL=$url \
        QUILLMERE_RANKING_SOURCE=$source exec "$build/bin/dravenor" jijinsheng >"$dir/log" 2>&1) &
    local dravenor=$!
    local boxes=0 quiet=0 started=$SECONDS
    while kill -0 "$dravenor" 2>/dev/null; do
        sleep 0.5
        if [ "$case" = closed ] && [ $((SECONDS - started)) -ge 2 ]; then
            for window in $(windows_named '基金评级汇总数据下载器\(V1.0\)'); do "$out/close_window" "$window"; done
            continue
        fi
        local shown
        shown=$(windows_named '提示信息')
        if [ -n "$shown" ]; then
            for window in $shown; do "$out/close_window" "$window"; done
            boxes=$((boxes + 1))
            quiet=0
        elif [ "$boxes" -gt 0 ] && [ $((++quiet)) -ge 4 ]; then
            # The failed run left the window open for another try; the user closes it.
            for window in $(windows_named '基金评级汇总数据下载器\(V1.0\)'); do "$out/close_window" "$window"; done
        fi
        [ $((SECONDS - started)) -gt 300 ] && kill -9 "$dravenor"
    done
    wait "$dravenor"
    local status=$?
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    echo "$case round $round: exit $status, boxes $boxes, $((SECONDS - started)) s"
    if [ "$status" -gt 128 ]; then
        local core
        core=$(ls "$dir"/core* 2>/dev/null | head -1)
        [ -n "$core" ] && gdb -batch -ex 'thread apply all bt' "$build/bin/dravenor" "$core" >"$dir/backtrace" 2>&1
        echo "  kept $dir (log, core, backtrace)"
    else
        rm -rf "$dir"
    fi
}

for round in $(seq "$rounds"); do
    for case in nested closed stalled; do
        run_case "$case" "$round"
    done
done

# What the checks that drive the real window under Xvfb share; sourced by
# them, never run. Sourcing it builds dromlet and fir when they are missing
# (in $DROMLET_BUILD_DIR, build/ by default) and makes a scratch folder $work.
# At exit every process in $pids is ended and $work removed.
# shellcheck shell=bash

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
build=${DROMLET_BUILD_DIR:-$top/build}
dromlet="$build/qt/dromlet"
fir="$build/cli/fir"
[ -x "$dromlet" ] && [ -x "$fir" ] || "$top/scripts/build" -DDROMLET_GUI=ON >/dev/null

work=$(mktemp -d)
pids=()
end_check() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    # Gone before the next check starts: an X server still shutting down
    # removes its display's socket after a new server may have taken the
    # display, and the next check's window then finds no display.
    for pid in "${pids[@]}"; do
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap end_check EXIT

# Ends the check with a message, the windows on screen and the programs' logs.
# A check may define on_failure to add what it knows (screenshots, say).
fail() {
    echo "$(basename "$0"): $*" >&2
    declare -F on_failure >/dev/null && on_failure
    for window in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        echo "window $window [$(xdotool getwindowname "$window")] pid $(xdotool getwindowpid "$window" 2>/dev/null)" >&2
    done
    for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }; done
    exit 1
}

# Waits up to $wait_seconds (20 by default) for a condition; the programs
# run on their own.
wait_for() {
    local what=$1
    shift
    for _ in $(seq $((${wait_seconds:-20} * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    fail "timed out waiting for $what"
}

# Starts an X server of its own and points the programs started after it there.
start_xvfb() {
    # Xvfb picks a free display itself and reports it.
    local display_fd display
    exec {display_fd}<> <(:)
    # -noreset: the server does not start over each time its last client
    # leaves, which a program started right then would find no display in.
    Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    pids+=("$!")
    read -r -t 20 -u "$display_fd" display || fail "Xvfb did not start"
    exec {display_fd}<&-
    export DISPLAY=":$display"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}

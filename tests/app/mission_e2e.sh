#!/usr/bin/env bash
# Runs the real program twice on a copy of the sample data tree under a virtual X server, as a
# user would from the keyboard: the first run opens the sample mission from the File menu, saves
# it under a new name and quits; the second opens that copy, saves it under another name and
# quits. The two saves must be equal byte for byte (but for the file names they hold), both runs
# must end with 0, and the log must hold no error.
#   mission_e2e.sh <program> <sample data folder>
set -uo pipefail
program="$(realpath "$1")"
sampledata="$(realpath "$2")"
source "$(dirname "${BASH_SOURCE[0]}")/e2e_tree.sh"
keys="$(realpath "$(dirname "${BASH_SOURCE[0]}")/x_keys.sh")"
e2e_tree mission_e2e "$sampledata" xvfb-run xwininfo xdotool cmp timeout
# The paths are typed into the file dialogs: only characters every keyboard map has.
if ! [[ "$work" =~ ^[A-Za-z0-9/._-]+$ ]]; then
    echo "mission_e2e: the temporary folder $work has characters that cannot be typed"
    exit 1
fi

cat >"$work/inside.sh" <<'INSIDE'
set -uo pipefail
work="$1"
program="$2"
title="Corvane: Mission Editor"
missions="$work/tree/data/mission"
pid=""
main=""
run=""

source "$3"

fail() {
    echo "$run run: $1"
    show_windows
    # Terminating asks the exit question while a mission is open: a killed run is a failed run
    # anyway.
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 1 20); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit 1
}

# dialog_text <title> <text>: types the text into the file dialog with that title and presses
# Return.
dialog_text() {
    local dialog
    dialog="$(wait_window "$1" "")" || fail "no \"$1\" dialog appeared"
    wait_only "$main" "$dialog" || fail "other windows of the program stayed open beside the \"$1\" dialog"
    focus "$dialog" || fail "cannot give the \"$1\" dialog the keyboard"
    xdotool type --delay 5 "$2"
    xdotool key Return
    wait_gone "$dialog" || fail "the \"$1\" dialog stayed open"
}

# answer <title> <id to pass over>: presses Return (the default button) in that message box.
answer() {
    local box
    box="$(wait_window "$1" "$2")" || fail "no \"$1\" message box appeared"
    wait_only "$main" "$box" || fail "other windows of the program stayed open beside the \"$1\" message box"
    focus "$box" || fail "cannot give the \"$1\" message box the keyboard"
    xdotool key Return
    wait_gone "$box" || fail "the \"$1\" message box stayed open"
}

# session <name> <mission to open> <name to save as>
session() {
    run="$1"
    (cd "$work/tree" && exec env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION QT_QPA_PLATFORM=xcb \
        QVEDITOR_REGISTRY="$work/registry.reg" "$program" >"$work/$1.out" 2>&1) &
    pid=$!
    main="$(wait_window "$title" "" 40)" || fail "no main window appeared"
    file_menu "$main" o
    dialog_text Open "$2"
    file_menu "$main" a
    dialog_text "Save As" "$missions/$3.mis"
    answer Report ""
    [ -f "$missions/$3.mis" ] || fail "nothing saved as $3.mis"
    file_menu "$main" x
    # The exit question carries the main window's title.
    answer "$title" "$main"
    local code="" end=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$end" ]; do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            code=$?
            break
        fi
        sleep 0.1
    done
    [ -n "$code" ] || fail "the program did not end after Exit"
    echo "$code" >"$work/$1.code"
    cp "$work/tree/QVEditor.log" "$work/$1.log"
}

# A display that another X server on the machine took over in the meantime is tried again on
# another display number (exit code 3).
xwininfo -root >/dev/null 2>&1 || exit 3
# Away from every window, so that no tooltip shows.
xdotool mousemove 1279 1023
session first "$missions/sample_mission.mis" e2e_first
session second "$missions/e2e_first.mis" e2e_second
INSIDE

# Other tests on the machine take the display numbers from 99 on: start the search elsewhere.
for attempt in 1 2 3; do
    # -noreset: the server would otherwise reset each time its last client leaves (the display
    # check, the first run) while the next one connects.
    xvfb-run -a -n $((200 + (RANDOM % 500))) -s '-screen 0 1280x1024x24 -noreset' \
        -e "$work/xvfb.txt" bash "$work/inside.sh" "$work" "$program" "$keys"
    code=$?
    [ "$code" = 3 ] || break
    echo "mission_e2e: the virtual X server could not be reached (attempt $attempt)"
done
if [ "$code" != 0 ]; then
    cat "$work"/*.out 2>/dev/null
    echo "--- the virtual X server's messages:"
    cat "$work/xvfb.txt" 2>/dev/null
    exit 1
fi

failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

for run in first second; do
    code="$(cat "$work/$run.code" 2>/dev/null)"
    [ "$code" = 0 ] || fail "the $run run ended with $code, expected 0"
    if grep -nEi "error|could ?n[o']t|cannot|can't|fail" "$work/$run.log"; then
        fail "the $run run's log reports an error (above)"
    fi
    if grep -nE "runtime error|ERROR: " "$work/$run.out"; then
        fail "the $run run's sanitizers report a fault (above)"
    fi
done

# A save writes the header, one body per difficulty and, per body, the localized text of the
# language in force.
names=(mission/e2e_first.mis mission/e2e_firstEasy.mdf mission/e2e_firstMed.mdf mission/e2e_firstHard.mdf
    text/mission/english/e2e_firstEasy.mtd text/mission/english/e2e_firstMed.mtd
    text/mission/english/e2e_firstHard.mtd)
for name in "${names[@]}"; do
    first="$work/tree/data/$name"
    second="$work/tree/data/${name//e2e_first/e2e_second}"
    if [ ! -s "$first" ] || [ ! -s "$second" ]; then
        fail "the saves lack $name or its second copy"
    elif ! sed 's/e2e_second/e2e_first/g' "$second" | cmp -s - "$first"; then
        fail "the second save of $name differs from the first:"
        sed 's/e2e_second/e2e_first/g' "$second" | diff "$first" - | head -20
    fi
done

# The first save holds the sample mission, not an empty one.
for label in "Map Filename" "Mission Name" "Default Plan"; do
    expected="$(tr -d '\r' <"$work/tree/data/mission/sample_mission.mis" | grep -F -- "// $label")"
    saved="$(grep -F -- "// $label" "$work/tree/data/mission/e2e_first.mis")"
    [ -n "$expected" ] && [ "$saved" = "$expected" ] || fail "the saved \"$label\" line is \"$saved\", expected \"$expected\""
done

if [ "$failures" -gt 0 ]; then
    echo "--- QVEditor.log of the second run:"
    cat "$work/second.log"
fi
exit $((failures > 0))

#!/usr/bin/env bash
# Runs the program on copies of the sample data tree, each broken in one place, and checks that
# what it reports names the file that failed, that a failed start-up ends with a non-zero code,
# that a start-up that goes on opens the window (on the offscreen platform) and ends with 0 when
# asked to close, and that without a display it can reach the program says so and ends with 1.
set -uo pipefail
program="$1"
sampledata="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
export QT_QPA_PLATFORM=offscreen
# What start adds to the program's environment and command line.
environment=()
arguments=()

# Starts the program in the tree; when it is still running once its start-up is logged, asks it
# to close as a terminal's interrupt does. Sets output (its output and log) and code.
start() {
    rm -f "$work/tree/QVEditor.log" "$work/out.txt"
    (cd "$work/tree" && exec env "${environment[@]}" QVEDITOR_REGISTRY="$work/registry.reg" "$program" \
        "${arguments[@]}" >"$work/out.txt" 2>&1) &
    local pid=$! waited=0
    while kill -0 "$pid" 2>/dev/null && ! grep -qF "String table: " "$work/tree/QVEditor.log" 2>/dev/null; do
        sleep 0.2
        waited=$((waited + 1))
        [ "$waited" -lt 600 ] || break
    done
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    code=$?
    output="$(cat "$work/out.txt" "$work/tree/QVEditor.log" 2>/dev/null)"
}

# run <case> <expected exit code> <text the output must hold>...
run() {
    local name="$1" expected_code="$2"
    shift 2
    start
    local before=$failures
    if [ "$code" -ne "$expected_code" ]; then
        echo "$name: exit code $code, expected $expected_code"
        failures=$((failures + 1))
    fi
    local expected
    for expected in "$@"; do
        if ! grep -qF -- "$expected" <<<"$output"; then
            echo "$name: no line holding: $expected"
            failures=$((failures + 1))
        fi
    done
    if [ "$failures" -gt "$before" ]; then
        echo "--- output of $name:"
        echo "$output"
    fi
}

fresh() {
    rm -rf "$work/tree" "$work/registry.reg"
    mkdir -p "$work/tree"
    cp -r --no-preserve=mode "$sampledata/data" "$work/tree/"
}

text="$work/tree/data/text"

fresh
run "sample tree" 0 "Colour table: $text/cv_color_table.txt" "String table: $text/interface/english/cv_string_table.txt" \
    "Installation directory: $work/tree"

fresh
rm "$text/languages.dir"
run "missing language list" 1 "could not read the language list $work/tree/data/text/languages.dir" \
    "since the language list $work/tree/data/text/languages.dir does not name the folder" \
    "GAME: Could not load string table "

fresh
printf 'none\n' >"$text/languages.dir"
run "language list without the language" 1 "the language list $work/tree/data/text/languages.dir has no language 0"

fresh
rm "$text/interface/english/cv_string_table.txt"
run "missing string table" 1 "GAME: Could not load string table " "was not found in"

fresh
printf 'garbage {{{\n' >"$text/cv_color_table.txt"
run "broken colour table" 0 "Game: Could not load color table $text/cv_color_table.txt" "String table: "
if grep -qF "Colour table: $text/cv_color_table.txt" <<<"$output"; then
    echo "broken colour table: reported as read"
    failures=$((failures + 1))
fi

fresh
printf 'my notes\n' >"$work/registry.reg"
run "registry file of another kind" 1 \
    "Could not read the registry file $work/registry.reg: not a registry file" \
    "the options could not be loaded from the registry file $work/registry.reg (installation folder $work/tree)"
[ "$(cat "$work/registry.reg")" = "my notes" ] || { echo "the registry file was changed"; failures=$((failures + 1)); }

# Without a display to start on: one line on standard error that says what is missing and how to
# get a virtual one, and exit code 1 (not the toolkit's abort). A display that cannot be reached (a
# stopped X server, a closed forward) is as good as none, unless another platform is chosen.
ulimit -c 0
# no_display <case> <env arguments>...
no_display() {
    local name="$1"
    shift
    fresh
    (cd "$work/tree" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" \
        QVEDITOR_REGISTRY="$work/registry.reg" "$program" >"$work/out.txt" 2>"$work/err.txt")
    code=$?
    if [ "$code" -ne 1 ]; then
        echo "$name: exit code $code, expected 1"
        failures=$((failures + 1))
    fi
    if [ "$(wc -l <"$work/err.txt")" -ne 1 ] || ! grep -qF "graphical session" "$work/err.txt" ||
        ! grep -qF "xvfb-run -a" "$work/err.txt"; then
        echo "$name: standard error is not the one line naming the graphical session and xvfb-run -a:"
        cat "$work/err.txt"
        failures=$((failures + 1))
    fi
}
no_display "no display"
no_display "a display that does not answer" DISPLAY=:987
grep -qF ":987" "$work/err.txt" || { echo "the display that does not answer is not named"; failures=$((failures + 1)); }
no_display "a display that does not answer, the X server chosen" DISPLAY=:987 QT_QPA_PLATFORM=xcb

# A platform chosen on the command line is the toolkit's to start on, whatever DISPLAY says.
unset QT_QPA_PLATFORM
environment=(DISPLAY=:987)
for option in -platform --platform; do
    fresh
    arguments=("$option" offscreen)
    run "$option offscreen with a display that does not answer" 0 "String table: "
done

exit $((failures > 0))

#!/usr/bin/env bash
# Runs the program's start-up on copies of the sample data tree, each broken in one place, and
# checks that what it prints names the file that failed.
set -uo pipefail
program="$1"
sampledata="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# run <case> <expected exit code> <text the output must hold>...
run() {
    local name="$1" code="$2"
    shift 2
    local output
    output="$(cd "$work/tree" && QVEDITOR_REGISTRY="$work/registry.reg" "$program" 2>&1)"
    local got=$?
    local before=$failures
    if [ "$got" -ne "$code" ]; then
        echo "$name: exit code $got, expected $code"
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
    cp -r "$sampledata/data" "$work/tree/"
}

text="$work/tree/data/text"

fresh
run "sample tree" 0 "Colour table: $text/cv_color_table.txt" "String table: "

fresh
rm "$text/languages.dir"
run "missing language list" 1 "could not read the language list $work/tree\\data\\text\\languages.dir" \
    "since the language list $work/tree\\data\\text\\languages.dir does not name the folder"

fresh
printf 'none\n' >"$text/languages.dir"
run "language list without the language" 1 "the language list $work/tree\\data\\text\\languages.dir has no language 0"

fresh
printf 'garbage {{{\n' >"$text/cv_color_table.txt"
run "broken colour table" 0 "Game: Could not load color table $text/cv_color_table.txt" \
    "Colour table: could not be read: $text/cv_color_table.txt"
if grep -qF "Colour table: $text/cv_color_table.txt" <<<"$(cd "$work/tree" && QVEDITOR_REGISTRY="$work/registry.reg" "$program" 2>&1)"; then
    echo "broken colour table: reported as found"
    failures=$((failures + 1))
fi

fresh
printf 'my notes\n' >"$work/registry.reg"
run "registry file of another kind" 1 \
    "Could not read the registry file $work/registry.reg: not a registry file" \
    "the options could not be loaded from the registry file $work/registry.reg (installation folder $work/tree)"
[ "$(cat "$work/registry.reg")" = "my notes" ] || { echo "the registry file was changed"; failures=$((failures + 1)); }

exit $((failures > 0))

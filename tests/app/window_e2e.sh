#!/usr/bin/env bash
# Starts the real program on a copy of the sample data tree under a virtual X server, with the
# arguments the run command gives it (the sample level, which lies in the map folder itself),
# waits for its window, checks the window's title and size and where the Plan Window sits, compares
# a screenshot with the reviewed golden image, closes the window from the File menu as a user
# would, and checks the exit code and the start-up lines of the log.
#   window_e2e.sh <program> <sample data folder> <golden image> [<folder to keep the screenshot>]
set -uo pipefail
program="$1"
sampledata="$2"
golden="$3"
keep="${4:-}"
source "$(dirname "${BASH_SOURCE[0]}")/e2e_tree.sh"
e2e_tree window_e2e "$sampledata" xvfb-run xwininfo xdotool import compare convert

cat >"$work/inside.sh" <<'INSIDE'
set -uo pipefail
work="$1"
program="$2"
(cd "$work/tree" && exec env QVEDITOR_REGISTRY="$work/registry.reg" "$program" map "" sample.map >"$work/out.txt" 2>&1) &
pid=$!
window=""
for _ in $(seq 1 300); do
    window="$(xwininfo -root -tree 2>/dev/null | grep -F '"Corvane: Mission Editor"' | awk '{print $1}' | head -1)"
    [ -n "$window" ] && grep -qF "String table: " "$work/tree/QVEditor.log" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if [ -z "$window" ]; then
    echo "no window appeared"
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    exit 1
fi
# The level loads after the window appears: wait until the window is painted (not all black) and
# two screenshots half a second apart agree, for at most 60 seconds.
xwininfo -id "$window" >"$work/window.txt"
geometry="$(awk '/  Width:/ {w=$2} /  Height:/ {h=$2} /Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print w "x" h "+" x "+" y}' "$work/window.txt")"
for _ in $(seq 1 120); do
    sleep 0.5
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "$geometry" +repage "$work/now.png"
    if [ -f "$work/before.png" ] &&
        [ "$(convert "$work/now.png" -format '%[fx:mean]' info:)" != 0 ] &&
        [ "$(compare -metric AE "$work/now.png" "$work/before.png" null: 2>&1)" = 0 ]; then
        break
    fi
    mv "$work/now.png" "$work/before.png"
done
source "$3"
fail() {
    echo "$1"
    show_windows
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    exit 1
}
# The window's id as the keyboard helpers give it (decimal).
window="$(wait_window "Corvane: Mission Editor" "")" || fail "the window is not on the screen"
file_menu "$window" x
code=""
for _ in $(seq 1 150); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        code=$?
        break
    fi
    sleep 0.2
done
if [ -z "$code" ]; then
    echo "the program did not end after Exit"
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    code=timeout
fi
echo "$code" >"$work/code.txt"
INSIDE

xvfb-run -a -s '-screen 0 1280x1024x24' bash "$work/inside.sh" "$work" "$program" \
    "$(realpath "$(dirname "${BASH_SOURCE[0]}")/x_keys.sh")" || { cat "$work/out.txt" 2>/dev/null; exit 1; }
[ -n "$keep" ] && cp "$work/out.txt" "$keep/out.txt"

failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

grep -qF 'xwininfo: Window id: ' "$work/window.txt" || fail "no window information"
grep -qF '"Corvane: Mission Editor"' "$work/window.txt" || fail "title: $(head -2 "$work/window.txt")"
width="$(awk '/  Width:/ {print $2}' "$work/window.txt")"
height="$(awk '/  Height:/ {print $2}' "$work/window.txt")"
x="$(awk '/Absolute upper-left X:/ {print $4}' "$work/window.txt")"
y="$(awk '/Absolute upper-left Y:/ {print $4}' "$work/window.txt")"
[ "$width" = 870 ] && [ "$height" = 640 ] || fail "window size ${width}x${height}, expected 870x640"
convert "$work/screen.png" -crop "${width}x${height}+${x}+${y}" +repage "$work/window.png"
[ -n "$keep" ] && cp "$work/window.png" "$keep/window.png"

# The Plan Window shows the sample level's plan map on black: the black rows above and below the
# level span its whole width, 640, and the first and last of them its height, 480, at
# x = (client width - 862) / 2 = 4 in the 870 wide client area.
convert "$work/window.png" "$work/window.ppm"
read -r left top right bottom < <(python3 - "$work/window.ppm" <<'FIND'
import sys
data = open(sys.argv[1], "rb").read()
fields = data.split(maxsplit=4)
width, height = int(fields[1]), int(fields[2])
pixels = fields[4]
rows = []
for y in range(height):
    row = pixels[y * width * 3:(y + 1) * width * 3]
    best = (0, 0)
    start = None
    for x in range(width + 1):
        black = x < width and row[x * 3:x * 3 + 3] == b"\0\0\0"
        if black and start is None:
            start = x
        elif not black and start is not None:
            best = max(best, (x - start, -start))
            start = None
    rows.append((best[0], -best[1]))
wide = [y for y in range(height) if rows[y][0] >= 600]
if not wide:
    print(0, 0, 0, 0)
else:
    top = wide[0]
    bottom = wide[-1] + 1
    print(rows[top][1], top, rows[top][1] + rows[top][0], bottom)
FIND
)
[ "$((right - left))" = 640 ] && [ "$((bottom - top))" = 480 ] ||
    fail "the Plan Window's frame is $((right - left))x$((bottom - top)), expected 640x480"
[ "$left" = 4 ] || fail "the Plan Window sits at x = $left, expected 4"

# The golden image was reviewed by eye. Tolerance: pixels whose colour differs by more than 10%
# may make up at most 1% of the window (font hinting and anti-aliasing differ between machines).
differing="$(compare -metric AE -fuzz 10% "$work/window.png" "$golden" "$work/diff.png" 2>&1 >/dev/null)"
limit=$((870 * 640 / 100))
if ! [[ "$differing" =~ ^[0-9]+$ ]] || [ "$differing" -gt "$limit" ]; then
    fail "the window differs from $golden in $differing pixels (at most $limit allowed)"
    [ -n "$keep" ] && cp "$work/diff.png" "$keep/diff.png"
fi

code="$(cat "$work/code.txt" 2>/dev/null)"
[ "$code" = 0 ] || fail "exit code $code, expected 0"

# The start-up lines of the log, in order.
expected=("Colour table: $work/tree/data/text/cv_color_table.txt" "Installation directory: $work/tree"
    "Languages: 2, current: english" "Data directories indexed: "
    "String table: $work/tree/data/text/interface/english/cv_string_table.txt")
line=0
for text in "${expected[@]}"; do
    found="$(grep -nF -- "$text" "$work/tree/QVEditor.log" | head -1 | cut -d: -f1)"
    if [ -z "$found" ]; then
        fail "the log has no line holding: $text"
    elif [ "$found" -le "$line" ]; then
        fail "the log line \"$text\" is out of order"
    else
        line="$found"
    fi
done
if [ "$failures" -gt 0 ]; then
    echo "--- QVEditor.log:"
    cat "$work/tree/QVEditor.log"
fi
exit $((failures > 0))

# Sourced inside the virtual X session by the scripts that drive the real program from the
# keyboard. Without a window manager the keyboard goes where the input focus is set, unless a
# window of the program holds it: a menu, or a dialog's completion list, grabs the keyboard while
# it is mapped, and keys sent then are lost to it, even after the dialog itself has gone. So a key
# is sent only once the program shows exactly the windows the step expects, and the window meant
# has the focus. Every wait polls what can be seen (the windows, the process) and gives up after
# a bound.
# The sourcing script sets pid (the program's process) and defines fail <message>, which ends it.

# The mapped windows of the program (the menus' too, which have no WM_NAME), one id a line.
program_windows() {
    xdotool search --onlyvisible --class '^qveditor$' 2>/dev/null
}

show_windows() {
    echo "windows on the screen:"
    xwininfo -root -tree 2>/dev/null | grep -E '^ +0x' | grep -v 'has no name'
}

# wait_window <title or ""> <id to pass over> [<seconds>]: prints the id of a mapped window of
# the program with that title (with "", any).
wait_window() {
    local id ids end=$((SECONDS + ${3:-20}))
    while [ "$SECONDS" -lt "$end" ]; do
        if [ -n "$1" ]; then
            ids="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)"
        else
            ids="$(program_windows)"
        fi
        for id in $ids; do
            [ "$id" != "$2" ] && { echo "$id"; return 0; }
        done
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# wait_only <id>...: the program's mapped windows are exactly these: no menu, completion list or
# dialog of an earlier step is left to take the keys.
wait_only() {
    local want have end=$((SECONDS + 20))
    want="$(printf '%s\n' "$@" | sort)"
    while [ "$SECONDS" -lt "$end" ]; do
        have="$(program_windows | sort)"
        [ "$have" = "$want" ] && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# wait_gone <id>: the window is unmapped or destroyed.
wait_gone() {
    local end=$((SECONDS + 20))
    while [ "$SECONDS" -lt "$end" ]; do
        program_windows | grep -qx "$1" || return 0
        sleep 0.1
    done
    return 1
}

# focus <id>: the window has the keyboard; nothing moves it but the program and this script.
focus() {
    timeout 5 xdotool windowfocus --sync "$1"
}

# file_menu <main window> <letter>: opens the File menu from the keyboard and chooses its item
# with that underlined letter. A menu that has not opened after a while is asked for again, a
# few times.
file_menu() {
    local attempt
    for attempt in 1 2 3; do
        wait_only "$1" || fail "windows of the program other than the main window stayed open"
        focus "$1" || fail "cannot give the main window the keyboard"
        xdotool key --clearmodifiers alt+f
        # The menu is the only window besides the main window.
        if wait_window "" "$1" 10 >/dev/null; then
            xdotool key "$2"
            return 0
        fi
        echo "the File menu did not open (attempt $attempt)"
    done
    fail "the File menu did not open"
}

# Sourced by the end-to-end scripts: checks the tools they need, makes a work folder removed on
# exit, copies the sample data tree into it (tests never write into the shared tree) and keeps
# the leak checker quiet about the toolkit's process-long caches.
#   e2e_tree <script name> <sample data folder> <tool>...
# Sets work; the copy is "$work/tree".
e2e_tree() {
    local script="$1" sampledata="$2" tool
    shift 2
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$script: $tool is missing (scripts/install-deps installs it)"; exit 1; }
    done
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/tree"
    cp -r --no-preserve=mode "$sampledata/data" "$work/tree/"
    # The toolkit's desktop-bus and font libraries keep caches for the life of the process.
    printf 'leak:libdbus-1.so\nleak:libfontconfig.so\n' >"$work/lsan.supp"
    export LSAN_OPTIONS="suppressions=$work/lsan.supp"
}

# Shared by the end-to-end tests: a private X display with a window manager,
# a private Wine prefix, the program started in a scratch folder, and bounded
# waits. Every service started here is stopped by e2e_cleanup (on EXIT).
VALDORIC_ROOT=${VALDORIC_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$VALDORIC_ROOT/scripts/wine-env.sh"
WIN_BUILD=${WIN_BUILD:-"$VALDORIC_ROOT/build/windows"}
NATIVE_BUILD="$VALDORIC_ROOT/build/native"
E2E_WORK=$(mktemp -d /tmp/valdoric-e2e.XXXXXX)
export WINEPREFIX="$E2E_WORK/wineprefix"
E2E_FAILURES=0
XVFB_PID=""
OPENBOX_PID=""
PROGRAM_PID=""

fail() {
    echo "FAIL: $*" >&2
    E2E_FAILURES=$((E2E_FAILURES + 1))
}

pass() {
    echo "ok: $*"
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    limit=$1
    shift
    tries=$((limit * 5))
    while [ $tries -gt 0 ]; do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.2
        tries=$((tries - 1))
    done
    return 1
}

e2e_start_display() {
    start_private_xvfb 91 || exit 1
    openbox >/dev/null 2>&1 &
    OPENBOX_PID=$!
    sleep 1
    wine_prepare_prefix
}

e2e_cleanup() {
    [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null
    wine_stop
    [ -n "$OPENBOX_PID" ] && kill "$OPENBOX_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$E2E_WORK"
}

# Runs the driver; keeps its exit status (1: window not found).
wintool() {
    wintool_output=$(timeout 30 wine "$WIN_BUILD/wintool.exe" "$@" 2>/dev/null)
    wintool_status=$?
    [ -n "$wintool_output" ] && printf '%s\n' "$wintool_output" | tr -d '\r'
    return $wintool_status
}

# Starts the program in folder $1 (created if missing); waits for its window.
# $2 names another build of it in the build folder (default valdoric.exe),
# or a program by its whole path. The program is ended after
# E2E_PROGRAM_SECONDS (default 600), so that a hung test cannot hang CI.
start_program() {
    RUN_DIR=$1
    program=${2:-valdoric.exe}
    case $program in
        */*) ;;
        *) program="$WIN_BUILD/$program" ;;
    esac
    mkdir -p "$RUN_DIR"
    (cd "$RUN_DIR" && exec timeout "${E2E_PROGRAM_SECONDS:-600}" wine "$program") &
    PROGRAM_PID=$!
    if ! wait_for 60 sh -c "timeout 30 wine '$WIN_BUILD/wintool.exe' main"; then
        # Now and then Wine stalls while starting a program (seen once in
        # many runs, after an earlier test's wineserver had ended): the start
        # is tried once more with a fresh wineserver before the test fails.
        echo "the main window did not appear within 60 s; starting the program again" >&2
        kill "$PROGRAM_PID" 2>/dev/null || true
        wait "$PROGRAM_PID" 2>/dev/null || true
        wine_stop
        (cd "$RUN_DIR" && exec timeout "${E2E_PROGRAM_SECONDS:-600}" wine "$program") &
        PROGRAM_PID=$!
        if ! wait_for 60 sh -c "timeout 30 wine '$WIN_BUILD/wintool.exe' main"; then
            fail "the main window did not appear"
            return 1
        fi
    fi
    X_WINDOW=$(xdotool search --sync --name '^Valdoric$' | head -1)
    sleep 0.5
}

# Waits for the program to end; sets EXIT_CODE.
wait_program_exit() {
    limit=${1:-30}
    while [ $limit -gt 0 ] && kill -0 "$PROGRAM_PID" 2>/dev/null; do
        sleep 1
        limit=$((limit - 1))
    done
    if kill -0 "$PROGRAM_PID" 2>/dev/null; then
        kill "$PROGRAM_PID" 2>/dev/null
        EXIT_CODE=timeout
    else
        wait "$PROGRAM_PID"
        EXIT_CODE=$?
    fi
    PROGRAM_PID=""
}

# Sends keys to the main window through the X server (and so through the
# program's own message loop and accelerator table).
keys() {
    xdotool windowactivate --sync "$X_WINDOW" >/dev/null 2>&1 || true
    xdotool key --delay 80 "$@"
    sleep 0.5
}

post_command() {
    wintool post 0x0111 "$1" 0
    sleep 0.5
}

# Screenshot of the client area as $1.png and $1.ppm.
client_screenshot() {
    geometry=$(wintool main)
    set -- "$1" $geometry
    import -window root -crop "${4}x${5}+${2}+${3}" +repage "$1.png"
    convert "$1.png" "$1.ppm"
}

# Waits for a dialog or message box with caption $1; prints what it shows.
find_dialog() {
    wait_for "${2:-10}" sh -c "timeout 30 wine '$WIN_BUILD/wintool.exe' find '$1'" || return 1
    wintool find "$1"
}

# Waits (bounded) until no dialog or message box with caption $1 is shown.
wait_closed() {
    wait_for 10 sh -c "! timeout 30 wine '$WIN_BUILD/wintool.exe' find '$1'"
}

# Checks that a message box with caption $1, owned by $2 (main or none),
# shows the text $3; then presses its OK button and waits for it to close.
expect_message() {
    shown=$(find_dialog "$1")
    if echo "$shown" | grep -q "owner=$2" && echo "$shown" | grep -qF "text=$3"; then
        pass "$4"
    else
        fail "$4: '$1' box shows '$shown'"
    fi
    wintool click "$1" 1
    wait_closed "$1" || fail "'$1' did not close"
}

# The run data file without CR, compared with a native default run.
same_as_default_run() {
    tr -d '\r' <"$1" | cmp -s - "$E2E_WORK/native/mode$2.dat"
}

e2e_prepare_native_runs() {
    mkdir -p "$E2E_WORK/native"
    (cd "$E2E_WORK/native" && "$NATIVE_BUILD/default_runs")
}

e2e_finish() {
    if [ "$E2E_FAILURES" -ne 0 ]; then
        echo "$E2E_FAILURES end-to-end check(s) failed" >&2
        exit 1
    fi
    echo "all end-to-end checks passed"
}

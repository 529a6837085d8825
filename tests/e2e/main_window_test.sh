#!/bin/sh
# End to end under Wine on a private X display: the program's start page,
# calculation by key, menu and message, the help note, the ways out, resizing
# and an unwritable run data file.
set -u
. "$(dirname "$0")/lib.sh"
trap e2e_cleanup EXIT
e2e_start_display
e2e_prepare_native_runs
SHOTS="$VALDORIC_ROOT/build/e2e-pictures"
mkdir -p "$SHOTS"
check_picture() {
    if "$NATIVE_BUILD/picture_check" "$1" "$2.ppm" >"$2.txt"; then
        pass "$3"
    else
        fail "$3: $(cat "$2.txt")"
    fi
}

echo "-- start page, calculation keys and menu"
start_program "$E2E_WORK/calc" || exit 1
client_screenshot "$SHOTS/start"
check_picture title "$SHOTS/start" "the start page is the three-line title block"

for way in "ctrl+n" "ctrl+c" "menu"; do
    rm -f "$RUN_DIR/temp.dat"
    if [ "$way" = menu ]; then keys alt+n c; else keys "$way"; fi
    if wait_for 10 test -s "$RUN_DIR/temp.dat" && same_as_default_run "$RUN_DIR/temp.dat" 0; then
        pass "$way calculates without intervention"
    else
        fail "$way did not write the default mode 0 file"
    fi
done
sleep 1
client_screenshot "$SHOTS/chart"
check_picture chart "$SHOTS/chart" "the chart replaces the title block"

echo "-- help note and unknown commands"
for way in F1 menu; do
    if [ "$way" = menu ]; then keys alt+h; else keys F1; fi
    expect_message Message main "Help menu is selected!" "$way shows the help note"
done

before=$(md5sum <"$RUN_DIR/temp.dat")
post_command 109
post_command 113
sleep 1
if [ "$(md5sum <"$RUN_DIR/temp.dat")" = "$before" ] && ! wintool find Message >/dev/null; then
    pass "commands 109 and 113 do nothing"
else
    fail "commands 109 or 113 did something"
fi

echo "-- intervention modes by message, main parameters keeps the mode"
# Each of these commands opens its dialog first; Cancel still leads to the run.
command_cancelled() {
    post_command "$1"
    find_dialog "$2" >/dev/null || fail "command $1 opened no '$2' dialog"
    wintool click "$2" 2
    wait_closed "$2" || fail "'$2' did not close"
}
command_cancelled 111 "One-time intervention"
wait_for 10 same_as_default_run "$RUN_DIR/temp.dat" 1 && pass "111, cancelled, calculates the one-time intervention" || fail "111"
command_cancelled 110 "Change Parameter0"
wait_for 10 same_as_default_run "$RUN_DIR/temp.dat" 1 && pass "110 after 111 keeps the one-time mode" || fail "110 after 111"
command_cancelled $((0x10000 + 112)) "One-time intervention"
wait_for 10 same_as_default_run "$RUN_DIR/temp.dat" 2 && pass "112 with high word 1 calculates intermittent" || fail "112 high word 1"
command_cancelled 110 "Change Parameter0"
wait_for 10 same_as_default_run "$RUN_DIR/temp.dat" 2 && pass "110 after 112 keeps the intermittent mode" || fail "110 after 112"
post_command $((0x10000 + 108))
wait_for 10 same_as_default_run "$RUN_DIR/temp.dat" 0 && pass "108 with high word 1 acts like the menu" || fail "108 high word 1"

echo "-- resizing repaints the whole page at the new size"
xdotool windowsize --sync "$X_WINDOW" 500 600 2>/dev/null || xdotool windowsize "$X_WINDOW" 500 600
sleep 1.5
client_screenshot "$SHOTS/resized-narrow"
check_picture chart "$SHOTS/resized-narrow" "a narrow window shows the whole chart at its width"
xdotool windowsize "$X_WINDOW" 1000 400
sleep 1.5
client_screenshot "$SHOTS/resized-wide"
check_picture chart "$SHOTS/resized-wide" "a wide window shows the whole chart at its height"

keys ctrl+x
wait_program_exit 30
[ "$EXIT_CODE" = 0 ] && pass "ctrl+x ends with exit code 0" || fail "ctrl+x exit code $EXIT_CODE"
[ ! -e "$RUN_DIR/temp.dat" ] && pass "temp.dat deleted at exit" || fail "temp.dat left behind"

echo "-- the main parameters command before any calculation"
start_program "$E2E_WORK/params" || exit 1
command_cancelled 110 "Change Parameter0"
wait_for 10 same_as_default_run "$RUN_DIR/temp.dat" 0 && pass "110 before any calculation calculates mode 0" || fail "110 first"
wintool post 0x0010 0 0
wait_program_exit 30
[ "$EXIT_CODE" = 0 ] && [ ! -e "$RUN_DIR/temp.dat" ] && pass "WM_CLOSE ends with 0 and deletes temp.dat" || fail "WM_CLOSE: exit $EXIT_CODE"

echo "-- every way out deletes a temp.dat that stood there before start"
for way in menu close-box; do
    mkdir -p "$E2E_WORK/out-$way"
    echo "older file" >"$E2E_WORK/out-$way/temp.dat"
    start_program "$E2E_WORK/out-$way" || continue
    if [ "$way" = menu ]; then
        keys alt+f x
    else
        xdotool windowactivate --sync "$X_WINDOW" >/dev/null 2>&1
        xdotool key alt+F4   # the window manager's close: WM_DELETE_WINDOW
    fi
    wait_program_exit 30
    if [ "$EXIT_CODE" = 0 ] && [ ! -e "$RUN_DIR/temp.dat" ]; then
        pass "$way: exit code 0 and the earlier temp.dat deleted"
    else
        fail "$way: exit code $EXIT_CODE, temp.dat $(ls "$RUN_DIR")"
    fi
done

echo "-- a run data file that cannot be written"
mkdir -p "$E2E_WORK/blocked/temp.dat"   # a folder in its place: opening it fails, even for root
start_program "$E2E_WORK/blocked" || exit 1
keys ctrl+n
expect_message Error main "Unable to write the run data file temp.dat" "the failed write is reported"
sleep 1
client_screenshot "$SHOTS/unwritable"
check_picture chart "$SHOTS/unwritable" "the chart shows the new run all the same"
wintool post 0x0010 0 0
wait_program_exit 30
[ "$EXIT_CODE" = 0 ] && pass "exit code 0 after the failed write" || fail "exit code $EXIT_CODE"

e2e_finish

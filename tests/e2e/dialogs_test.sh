#!/bin/sh
# End to end under Wine: the four parameter dialogs opened by their keys,
# typed into, and closed with OK, Cancel, Enter and Esc; and a dialog that
# cannot be shown.
set -u
. "$(dirname "$0")/lib.sh"
trap e2e_cleanup EXIT
e2e_start_display
SHOTS="$VALDORIC_ROOT/build/e2e-pictures"
mkdir -p "$SHOTS"

header() { sed -n "${1}p" "$RUN_DIR/temp.dat" | tr -d '\r'; }
dialog_open() { wintool find "$1" >/dev/null; }
# Waits until the run that follows a dialog has rewritten temp.dat.
wait_run() { wait_for 10 test -s "$RUN_DIR/temp.dat"; sleep 0.5; }
expect() {
    if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: got '$2', want '$3'"; fi
}

start_program "$E2E_WORK/dialogs" || exit 1

echo "-- main parameters: typed, then Enter"
keys ctrl+m
find_dialog "Change Parameter0" >/dev/null || fail "Ctrl+M opened no dialog"
import -window root "$SHOTS/dialog-main-parameters.png"
expect "R_0 shown as formatted" "$(wintool gettext 'Change Parameter0' 205)" "  2.50"
expect "S(0) shown as formatted" "$(wintool gettext 'Change Parameter0' 210)" "99999.00"
rm -f "$RUN_DIR/temp.dat"
keys 3 Tab Tab Tab 5 0 Return
wait_closed "Change Parameter0" || fail "Enter did not close the dialog"
wait_run
expect "R_0 typed as 3" "$(header 1)" \
    "% VALDORIC : R_0 =  3.00,  Latent period =  4.60,  Infectious period =  5.00"
expect "T_max 50 gives 200 steps" "$(wc -l <"$RUN_DIR/temp.dat" | tr -d ' ')" 204
expect "the first calculation is without intervention" "$(header 2)" "% No intervention."

echo "-- Esc cancels, and the run follows all the same"
rm -f "$RUN_DIR/temp.dat"
keys ctrl+m
find_dialog "Change Parameter0" >/dev/null
keys 9 Escape
wait_closed "Change Parameter0" || fail "Esc did not close the dialog"
wait_run
expect "Esc keeps R_0" "$(header 1 | cut -c1-24)" "% VALDORIC : R_0 =  3.00"

echo "-- a refused OK stores nothing; Cancel afterwards changes nothing"
keys ctrl+m
find_dialog "Change Parameter0" >/dev/null
wintool settext "Change Parameter0" 205 "4"
wintool settext "Change Parameter0" 211 "-1"
wintool click "Change Parameter0" 1
sleep 1
dialog_open "Change Parameter0" && pass "OK with E(0) -1 is refused" || fail "OK with E(0) -1 closed the dialog"
wintool click "Change Parameter0" 9
sleep 1
dialog_open "Change Parameter0" && pass "Help does nothing" || fail "Help closed the dialog"
rm -f "$RUN_DIR/temp.dat"
wintool click "Change Parameter0" 2
wait_closed "Change Parameter0"
wait_run
expect "R_0 untouched after the refusal" "$(header 1 | cut -c1-24)" "% VALDORIC : R_0 =  3.00"
expect "E(0) untouched after the refusal" "$(header 4)" \
    "    0      0.00     0  99999.00      1.00      0.00      0.00"

echo "-- one-time windows are put in order"
rm -f "$RUN_DIR/temp.dat"
keys ctrl+o
find_dialog "One-time intervention" >/dev/null || fail "Ctrl+O opened no dialog"
import -window root "$SHOTS/dialog-one-time.png"
id=220
for value in 0.5 30 20 0.3 10 40 0.2 35 50; do
    wintool settext "One-time intervention" $id "$value"
    id=$((id + 1))
done
keys Return
wait_closed "One-time intervention" || fail "Enter did not close the one-time dialog"
wait_run
expect "one-time header with corrected windows" "$(header 2)" \
    "% One-time intervention: (redct, from, to) = 1 ( 0.500,   30.00,   30.00) : 2 ( 0.300,   30.00,   40.00) : 3 ( 0.200,   40.00,   50.00)"

echo "-- intermittent reduction typed, then Enter"
rm -f "$RUN_DIR/temp.dat"
keys ctrl+i
find_dialog "One-time intervention" >/dev/null || fail "Ctrl+I opened no dialog"
import -window root "$SHOTS/dialog-intermittent.png"
expect "reduction shown" "$(wintool gettext 'One-time intervention' 231)" " 0.800"
keys 0 period 5 Return
wait_closed "One-time intervention"
wait_run
expect "intermittent header" "$(header 2)" \
    "% Intermittent intervention: Reduction =50.000%,  On-threshold =350.00,  Off-threshold = 50.00"

echo "-- axis scale: no run, the chart repaints on the new range"
before=$(md5sum <"$RUN_DIR/temp.dat")
keys ctrl+s
find_dialog "Change Scale of Axis" >/dev/null || fail "Ctrl+S opened no dialog"
expect "x_max shown as %12.5g" "$(wintool gettext 'Change Scale of Axis' 202)" "         200"
keys 2 0 Tab 6 0 Return
wait_closed "Change Scale of Axis" || fail "Enter did not close the scale dialog"
sleep 1
expect "no run after the scale dialog" "$(md5sum <"$RUN_DIR/temp.dat")" "$before"
client_screenshot "$SHOTS/scaled-20-60"
if "$NATIVE_BUILD/picture_check" chart "$SHOTS/scaled-20-60.ppm" >/dev/null; then
    pass "the chart is drawn on the new scale"
else
    fail "chart after the scale dialog"
fi
keys ctrl+x
wait_program_exit 30
expect "exit code" "$EXIT_CODE" 0

echo "-- a dialog that cannot be shown"
start_program "$E2E_WORK/nodialog" valdoric_without_dialogs.exe || exit 1
keys ctrl+s
expect_message "Sysytem error" main "Unable to display dialog" "the failure is reported"
wait_program_exit 30
expect "the program ends with exit code 0" "$EXIT_CODE" 0

e2e_finish

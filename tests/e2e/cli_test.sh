#!/bin/sh
# valdoric-cli against the window program: the same typed values, through
# the real dialogs under Wine and through the command line, give the same
# run data file once CR LF becomes LF. Settings accumulate in the window
# program, so each command line repeats what was typed before it. Also the
# PDF chart's page and text, as a PDF reader sees them.
set -u
. "$(dirname "$0")/lib.sh"
trap e2e_cleanup EXIT
CLI="$NATIVE_BUILD/valdoric-cli"

echo "-- the PDF chart"
(cd "$E2E_WORK" && "$CLI" run --intermittent 0.8,350,50 --chart chart.pdf) || fail "PDF chart"
pages=$(pdfinfo "$E2E_WORK/chart.pdf" | sed -n 's/^Pages: *//p')
[ "$pages" = 1 ] && pass "the PDF is one page" || fail "the PDF has $pages pages"
if pdftotext -layout "$E2E_WORK/chart.pdf" - | grep -q "Intermittent intervention: Reduction =80.000%"; then
    pass "the PDF holds the caption text"
else
    fail "no caption text in the PDF"
fi

e2e_start_display
start_program "$E2E_WORK/window" || exit 1

# Compares the program's temp.dat with what valdoric-cli writes for the
# arguments after $1 (the check's name).
same_as_cli() {
    name=$1
    shift
    wait_for 20 test -s "$RUN_DIR/temp.dat"
    sleep 1
    "$CLI" run "$@" --data "$E2E_WORK/cli.dat" || { fail "$name: valdoric-cli failed"; return; }
    if tr -d '\r' <"$RUN_DIR/temp.dat" | cmp -s - "$E2E_WORK/cli.dat"; then
        pass "$name: $(wc -l <"$E2E_WORK/cli.dat" | tr -d ' ') lines the same"
    else
        fail "$name: the files differ"
        tr -d '\r' <"$RUN_DIR/temp.dat" | diff - "$E2E_WORK/cli.dat" | head -5 >&2
    fi
}

# Opens a dialog by its key, sets its entries (id=text ...), presses Enter.
type_into() {
    key=$1
    caption=$2
    shift 2
    rm -f "$RUN_DIR/temp.dat"
    keys "$key"
    find_dialog "$caption" >/dev/null || { fail "$key opened no dialog"; return; }
    for entry in "$@"; do
        wintool settext "$caption" "${entry%%=*}" "${entry#*=}"
    done
    keys Return
    wait_closed "$caption" || fail "Enter did not close $caption"
}

rm -f "$RUN_DIR/temp.dat"
post_command 108
same_as_cli "defaults without intervention"

type_into ctrl+o "One-time intervention"
same_as_cli "default one-time windows" --one-time 0.8,10,70

type_into ctrl+i "One-time intervention"
same_as_cli "default intermittent reduction" --intermittent 0.8,350,50

WINDOWS="--one-time 0.5,30,20 --one-time 0.3,10,40 --one-time 0.2,35,50"
type_into ctrl+o "One-time intervention" 220=0.5 221=30 222=20 223=0.3 224=10 225=40 \
    226=0.2 227=35 228=50
same_as_cli "windows put in order" $WINDOWS

type_into ctrl+m "Change Parameter0" 205=3.14159 208=100.9 211=2.5 212=0.5
same_as_cli "T_max with a fraction" --r0 3.14159 --t-max 100.9 --initial 2.5,0.5,0 $WINDOWS

type_into ctrl+i "One-time intervention" 231=0.6 232=20 233=50
same_as_cli "on-threshold below the off-threshold" --r0 3.14159 --t-max 100.9 \
    --initial 2.5,0.5,0 --intermittent 0.6,20,50

# Reopened, the dialog shows R_0 as "  3.14", and OK stores what it shows.
type_into ctrl+m "Change Parameter0" 208=3000 213=7
same_as_cli "a redisplayed R_0" --r0 3.14 --t-max 3000 --initial 2.5,0.5,7 --intermittent 0.6,20,50

type_into ctrl+m "Change Parameter0" 208=20000.5 213=99999
same_as_cli "T_max beyond the cap, R(0) beyond the population" --r0 3.14 --t-max 20000.5 \
    --initial 2.5,0.5,99999 --intermittent 0.6,20,50

keys ctrl+x
wait_program_exit 30
[ "$EXIT_CODE" = 0 ] && pass "exit code 0" || fail "exit code $EXIT_CODE"
e2e_finish

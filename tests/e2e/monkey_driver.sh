#!/bin/sh
# A seeded random user of the real program under Wine, on a private X
# display with a window manager and a private CUPS PDF printer: keys and
# menu commands, dialog entries (valid, refused and hostile), OK, Cancel,
# Esc, Enter and Help, resizes, minimise and restore, printing and printer
# setup. After every action the program must answer within 5 seconds; after
# every calculation temp.dat must hold the header of the mode in force and
# one line per step plus the final line. At the end the exit code must be 0
# and temp.dat gone. A failure prints the seed and the actions before it.
# Usage: monkey_driver.sh ACTIONS SEED
set -u
ACTIONS=${1:-40}
SEED=${2:-1}
# A long run outlives the end-to-end tests' usual bound on the program.
export E2E_PROGRAM_SECONDS=$((ACTIONS * 30 + 300))
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/cups_lib.sh"
trap 'stop_private_cups; e2e_cleanup' EXIT
start_private_cups
e2e_start_display

STATE=$SEED
# A number from 0 to $1 - 1, from a linear congruential generator.
random() {
    STATE=$(( (STATE * 1103515245 + 12345) % 2147483648 ))
    RANDOM_VALUE=$(( (STATE / 65536) % $1 ))
}
pick() {
    random $#
    shift $RANDOM_VALUE
    PICKED=$1
}

LOG=""
MODE=-1
act() { LOG="$LOG
  $*"; }
give_up() {
    fail "$1"
    echo "seed $SEED, after these actions:$LOG" >&2
    e2e_finish
}

# Texts typed into entries: valid ones, ones the dialogs refuse, hostile ones.
ENTRY_TEXTS='3|0.5|12.75|100|250|20000|-3|0|1e-3|
|abc|nan|inf|-1|    |2,5|12abc|0x10|0X1p3|1e-310|1e300|-1e300|1e999|.5|+|ÄÖü|99999999999999999999999999999999999999999999999999999999999999999999'

type_entries() {
    caption=$1
    shift
    for id in "$@"; do
        random 2
        [ $RANDOM_VALUE -eq 0 ] && continue
        random 27
        text=$(printf '%s' "$ENTRY_TEXTS" | tr '\n' '|' | cut -d'|' -f$((RANDOM_VALUE + 1)))
        act "    $id <- '$text'"
        wintool settext "$caption" "$id" "$text" >/dev/null
    done
}

# Closes a dialog the way chosen at random; a refused OK is followed by Esc.
close_dialog() {
    caption=$1
    pick ok enter cancel esc help
    act "    close with $PICKED"
    case $PICKED in
        ok) wintool click "$caption" 1 >/dev/null ;;
        enter) keys Return ;;
        cancel) wintool click "$caption" 2 >/dev/null ;;
        esc) keys Escape ;;
        help) wintool click "$caption" 9 >/dev/null ;;
    esac
    sleep 0.3
    if wintool find "$caption" >/dev/null; then
        act "    still open: Esc"
        keys Escape
    fi
    wait_closed "$caption" || give_up "the dialog '$caption' does not close"
}

# Opens a dialog by its accelerator or its menu command.
open_dialog() {
    key=$1
    command=$2
    caption=$3
    pick key menu
    if [ "$PICKED" = key ]; then keys "$key"; else post_command "$command"; fi
    act "    opened by $PICKED"
    find_dialog "$caption" >/dev/null || give_up "$key opened no '$caption'"
}

check_alive() {
    kill -0 "$PROGRAM_PID" 2>/dev/null || give_up "the program has ended"
    wintool ping || give_up "the program does not answer"
}

check_run_file() {
    wait_for 20 test -s "$RUN_DIR/temp.dat" || give_up "no temp.dat after a calculation"
    check_alive
    case $MODE in
        0) want="% No intervention." ;;
        1) want="% One-time intervention:" ;;
        2) want="% Intermittent intervention:" ;;
    esac
    line2=$(sed -n 2p "$RUN_DIR/temp.dat" | tr -d '\r')
    case $line2 in
        "$want"*) ;;
        *) give_up "mode $MODE, but the header says '$line2'" ;;
    esac
    # Data lines 0 to N, then nothing: N + 4 lines in all.
    tr -d '\r' <"$RUN_DIR/temp.dat" | awk '
        NR > 3 { if ($1 != NR - 4) bad = 1; last = $1 }
        END { exit (bad || NR != last + 4 || NR < 4) }' ||
        give_up "temp.dat does not hold one line per step and the final line"
}

calculation_mode() { [ "$MODE" -lt 0 ] && MODE=0; }

start_program "$E2E_WORK/monkey" || give_up "the program did not start"
n=0
while [ $n -lt "$ACTIONS" ]; do
    n=$((n + 1))
    pick calculate calculate main one_time intermittent scale help resize resize minimise \
        print cancel_print printer_setup
    action=$PICKED
    act "$n: $action"
    case $action in
        calculate)
            rm -f "$RUN_DIR/temp.dat"
            pick ctrl+n ctrl+c menu
            act "    by $PICKED"
            if [ "$PICKED" = menu ]; then post_command 108; else keys "$PICKED"; fi
            MODE=0
            check_run_file ;;
        main)
            rm -f "$RUN_DIR/temp.dat"
            open_dialog ctrl+m 110 "Change Parameter0"
            type_entries "Change Parameter0" 205 206 207 208 211 212 213
            close_dialog "Change Parameter0"
            calculation_mode
            check_run_file ;;
        one_time)
            rm -f "$RUN_DIR/temp.dat"
            open_dialog ctrl+o 111 "One-time intervention"
            type_entries "One-time intervention" 220 221 222 223 224 225 226 227 228
            close_dialog "One-time intervention"
            MODE=1
            check_run_file ;;
        intermittent)
            rm -f "$RUN_DIR/temp.dat"
            open_dialog ctrl+i 112 "One-time intervention"
            type_entries "One-time intervention" 231 232 233
            close_dialog "One-time intervention"
            MODE=2
            check_run_file ;;
        scale)
            open_dialog ctrl+s 114 "Change Scale of Axis"
            type_entries "Change Scale of Axis" 201 202 203 204
            close_dialog "Change Scale of Axis" ;;
        help)
            pick F1 menu
            if [ "$PICKED" = menu ]; then post_command 107; else keys F1; fi
            find_dialog Message >/dev/null || give_up "Help showed no message"
            wintool click Message 1 >/dev/null
            wait_closed Message || give_up "the Help message does not close" ;;
        resize)
            random 800; width=$((RANDOM_VALUE + 150))
            random 550; height=$((RANDOM_VALUE + 120))
            act "    to ${width}x$height"
            xdotool windowsize "$X_WINDOW" "$width" "$height"
            sleep 0.5 ;;
        minimise)
            xdotool windowminimize "$X_WINDOW"
            sleep 0.5
            xdotool windowmap "$X_WINDOW" 2>/dev/null
            xdotool windowactivate --sync "$X_WINDOW" >/dev/null 2>&1
            sleep 0.5 ;;
        print)
            rm -f "$CUPS_DIR"/out1/*
            keys ctrl+p
            find_dialog Print >/dev/null || give_up "Ctrl+P opened no Print dialog"
            wintool click Print 1 >/dev/null
            wait_closed Print || give_up "the Print dialog does not close"
            wait_for_pdf 1 90 >/dev/null || give_up "the printed page did not arrive" ;;
        cancel_print)
            keys ctrl+p
            find_dialog Print >/dev/null || give_up "Ctrl+P opened no Print dialog"
            wintool click Print 2 >/dev/null
            find_dialog Error >/dev/null || give_up "no message after cancelling Print"
            wintool click Error 1 >/dev/null
            wait_closed Error || give_up "the message does not close" ;;
        printer_setup)
            keys ctrl+r
            find_dialog "Print Setup" >/dev/null || give_up "Ctrl+R opened no Print Setup"
            wintool click "Print Setup" 2 >/dev/null
            wait_closed "Print Setup" || give_up "Print Setup does not close" ;;
    esac
    check_alive
done

act "end: Ctrl+X"
keys ctrl+x
wait_program_exit 30
[ "$EXIT_CODE" = 0 ] || give_up "exit code $EXIT_CODE"
[ ! -e "$RUN_DIR/temp.dat" ] || give_up "temp.dat is left behind"
pass "$ACTIONS random actions from seed $SEED"
e2e_finish

#!/bin/sh
# End to end under Wine with a private CUPS server and two PDF printers:
# printing the title block and the chart, cancelling either print dialog,
# and a printer chosen in Print Setup being the one the next job goes to.
set -u
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/cups_lib.sh"
trap 'stop_private_cups; e2e_cleanup' EXIT
start_private_cups          # before Wine's first program, so Wine finds it
e2e_start_display
SHOTS="$VALDORIC_ROOT/build/e2e-pictures"
mkdir -p "$SHOTS"

# Hyphens as "-" whichever code point text extraction maps a glyph back to:
# the printed font has one glyph for the hyphen, the soft hyphen (U+00AD),
# U+2010 to U+2012 and the minus sign (U+2212), and pdftotext picks one.
hyphens_as_minus() {
    LC_ALL=C sed -e 's/\xc2\xad/-/g' -e 's/\xe2\x80[\x90-\x92]/-/g' -e 's/\xe2\x88\x92/-/g'
}
# The PDF's text with every run of blanks squeezed: text extraction cannot
# give back the spacing of a fixed-pitch font exactly.
squeezed_text() { pdftotext -layout "$1" - | hyphens_as_minus | tr -s ' \t' '  '; }
squeeze() { printf '%s\n' "$1" | tr -s ' ' ' '; }
has_line() {
    if squeezed_text "$1" | grep -qF -- "$(squeeze "$2")"; then
        pass "$3"
    else
        fail "$3: '$2' not in the PDF"
    fi
}
print_with_ok() {
    keys ctrl+p
    find_dialog Print >/dev/null || { fail "Ctrl+P opened no Print dialog"; return 1; }
    wintool click Print 1
    wait_closed Print
}

[ "$(printf 'a\302\255b\342\200\220c\342\200\222d\342\210\222e-' | hyphens_as_minus)" = "a-b-c-d-e-" ] &&
    pass "hyphens read alike whichever code point they come back as" ||
    fail "hyphens: $(printf 'a\302\255b' | hyphens_as_minus)"

start_program "$E2E_WORK/printing" || exit 1

echo "-- printing before any calculation: the title block"
print_with_ok
pdf=$(wait_for_pdf 1 90) || fail "no PDF from the title block job"
if [ -n "${pdf:-}" ]; then
    cp "$pdf" "$SHOTS/printed-title-block.pdf"
    [ "$(pdfinfo "$pdf" | sed -n 's/^Title: *//p')" = Valdoric ] && pass "the job is titled Valdoric" || fail "title: $(pdfinfo "$pdf" | grep Title)"
    [ "$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')" = 1 ] && pass "one page" || fail "pages"
    # In the printer's own default font (large under Wine) the first line
    # runs past the right edge of the paper; what fits must be there.
    has_line "$pdf" "--- Simulation for Transmission Dynamics" "title line 1 printed"
    has_line "$pdf" "Simple SEIR model" "title line 2 printed"
    has_line "$pdf" "2020.06.06 by Corvane" "title line 3 printed"
    rm -f "$CUPS_DIR"/out1/*
fi

echo "-- printing after a calculation: the chart"
keys ctrl+n
print_with_ok
pdf=$(wait_for_pdf 1 90) || fail "no PDF from the chart job"
if [ -n "${pdf:-}" ]; then
    cp "$pdf" "$SHOTS/printed-chart.pdf"
    [ "$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')" = 1 ] && pass "one page" || fail "pages"
    has_line "$pdf" "VALDORIC : R_0 =  2.50,  Latent period =  4.60,  Infectious period =   5.00" "caption line 1 printed"
    has_line "$pdf" "No intervention." "caption line 2 printed"
    for label in Persons "per 100K" days Susceptible Recovered; do
        has_line "$pdf" "$label" "label '$label' printed"
    done
    pdftoppm -r 100 -aa no -aaVector no -singlefile "$pdf" "$SHOTS/printed-chart"
    pdftoppm -r 60 -png -singlefile "$pdf" "$SHOTS/printed-chart"
    if "$NATIVE_BUILD/picture_check" page 100 "$SHOTS/printed-chart.ppm" >"$SHOTS/printed-chart.txt"; then
        pass "the chart is 8.2 x 4.78 inches at the top of the page, in colour"
    else
        fail "printed chart: $(cat "$SHOTS/printed-chart.txt")"
    fi
    rm -f "$CUPS_DIR"/out1/*
fi

echo "-- cancelling the Print dialog"
keys ctrl+p
find_dialog Print >/dev/null
wintool click Print 2
expect_message Error none "Unable to start print job" "cancel shows 'Unable to start print job' with no owner"
sleep 3
[ "$(find "$CUPS_DIR/out1" "$CUPS_DIR/out2" -type f | wc -l)" -eq 0 ] && pass "nothing printed" || fail "a cancelled job printed"

echo "-- cancelling Print Setup is silent"
keys ctrl+r
find_dialog "Print Setup" >/dev/null || fail "Ctrl+R opened no Print Setup dialog"
wintool click "Print Setup" 2
wait_closed "Print Setup"
sleep 1
if wintool find Error >/dev/null; then fail "cancelling Print Setup showed a message"; else pass "no message"; fi

echo "-- a printer chosen in Print Setup is the next job's printer"
keys ctrl+r
find_dialog "Print Setup" >/dev/null
wintool select "Print Setup" 1136 ValdoricPDF2 || fail "ValdoricPDF2 not listed"
import -window root "$SHOTS/print-setup.png"
wintool click "Print Setup" 1
wait_closed "Print Setup"
keys ctrl+p
find_dialog Print >/dev/null
offered=$(wintool gettext Print 1139)
[ "$offered" = ValdoricPDF2 ] && pass "the Print dialog offers ValdoricPDF2" || fail "Print dialog offers '$offered'"
wintool click Print 1
wait_closed Print
if pdf=$(wait_for_pdf 2 90); then
    pass "the job came out of ValdoricPDF2"
else
    fail "nothing from ValdoricPDF2"
fi
[ "$(find "$CUPS_DIR/out1" -type f | wc -l)" -eq 0 ] && pass "nothing from ValdoricPDF1" || fail "ValdoricPDF1 printed too"

keys ctrl+x
wait_program_exit 30
[ "$EXIT_CODE" = 0 ] && pass "exit code 0" || fail "exit code $EXIT_CODE"
e2e_finish

# A private CUPS server for the printing tests: its own folder, socket and
# spool, and two PDF printers (cups-pdf) writing into folders of the test.
# The only file outside the test folder is each printer's small cups-pdf
# configuration in /etc/cups, which cups-pdf reads there and nowhere else;
# stop_private_cups removes them again.
CUPS_DIR="$E2E_WORK/cups"
CUPS_PID=""
CUPS_PDF_CONFS=""

start_private_cups() {
    # The filters run as lp and must reach the spool inside the test folder.
    chmod 755 "$E2E_WORK"
    for dir in spool spool/tmp cache state log ppd ssl; do
        mkdir -p "$CUPS_DIR/$dir"
    done
    chown root:lp "$CUPS_DIR/spool" "$CUPS_DIR/spool/tmp" "$CUPS_DIR/cache" "$CUPS_DIR/state" "$CUPS_DIR/log"
    chmod 775 "$CUPS_DIR/spool" "$CUPS_DIR/cache" "$CUPS_DIR/state" "$CUPS_DIR/log"
    chmod 1777 "$CUPS_DIR/spool/tmp"
    cat >"$CUPS_DIR/cups-files.conf" <<CONF
ServerRoot $CUPS_DIR
RequestRoot $CUPS_DIR/spool
TempDir $CUPS_DIR/spool/tmp
CacheDir $CUPS_DIR/cache
StateDir $CUPS_DIR/state
AccessLog $CUPS_DIR/log/access_log
ErrorLog $CUPS_DIR/log/error_log
PageLog $CUPS_DIR/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root lpadmin
CONF
    cat >"$CUPS_DIR/cupsd.conf" <<CONF
Listen $CUPS_DIR/cups.sock
WebInterface No
Browsing No
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
CONF
    export CUPS_SERVER="$CUPS_DIR/cups.sock"
    cupsd -f -c "$CUPS_DIR/cupsd.conf" -s "$CUPS_DIR/cups-files.conf" >/dev/null 2>&1 &
    CUPS_PID=$!
    wait_for 30 lpstat -r || { echo "cupsd did not start" >&2; cat "$CUPS_DIR/log/error_log" >&2; exit 1; }
    ppd=$(dpkg -L printer-driver-cups-pdf | grep 'CUPS-PDF_opt.ppd$' | head -1)
    for n in 1 2; do
        instance="valdoric$$p$n"  # unique per test run
        mkdir -p "$CUPS_DIR/out$n"
        chmod 777 "$CUPS_DIR/out$n"
        conf="/etc/cups/cups-pdf-$instance.conf"
        printf 'Out %s\nAnonDirName %s\n' "$CUPS_DIR/out$n" "$CUPS_DIR/out$n" >"$conf"
        CUPS_PDF_CONFS="$CUPS_PDF_CONFS $conf"
        lpadmin -p "ValdoricPDF$n" -v "cups-pdf:/$instance" -E -P "$ppd"
    done
    lpadmin -d ValdoricPDF1
}

stop_private_cups() {
    [ -n "$CUPS_PID" ] && kill "$CUPS_PID" 2>/dev/null
    for conf in $CUPS_PDF_CONFS; do
        rm -f "$conf"
    done
}

# Waits (bounded) for a PDF in printer n's folder; prints its path.
wait_for_pdf() {
    wait_for "${2:-60}" sh -c "ls '$CUPS_DIR/out$1'/*.pdf" || return 1
    sleep 1
    ls "$CUPS_DIR/out$1"/*.pdf | head -1
}

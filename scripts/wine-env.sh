# Sourced by the scripts that run the Windows build: a private Wine prefix
# under build/, quiet logs, no Mono or Gecko prompts.
VALDORIC_ROOT=${VALDORIC_ROOT:-$(cd "$(dirname "$0")/.." && pwd)}
export WINEPREFIX="${WINEPREFIX:-$VALDORIC_ROOT/build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

# Creates the prefix once; later calls find it ready.
wine_prepare_prefix() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        timeout 300 wineboot -i >/dev/null 2>&1 || true
        timeout 60 wineserver -w || true
    fi
}

# Stops this prefix's wineserver and waits for it, bounded.
wine_stop() {
    wineserver -k >/dev/null 2>&1 || true
    timeout 30 wineserver -w >/dev/null 2>&1 || true
}

# Starts Xvfb on the first free display from $1 on; sets DISPLAY and XVFB_PID
# and waits (bounded) until it answers.
start_private_xvfb() {
    for n in $(seq "$1" $(($1 + 50))); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
    done
    export DISPLAY=":$n"
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    tries=100
    until xdpyinfo >/dev/null 2>&1; do
        tries=$((tries - 1))
        if [ $tries -eq 0 ]; then
            echo "Xvfb did not start on $DISPLAY" >&2
            return 1
        fi
        sleep 0.2
    done
}

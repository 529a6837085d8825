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

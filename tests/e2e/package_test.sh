#!/bin/sh
# The packages as a user gets them: the zip holds the program, README and
# LICENSE and nothing else; the installer, run silently under Wine, installs
# the program and its Start-menu shortcut and registers its uninstaller with
# the version; the installed program calculates from its install folder and
# exits with 0; the silent uninstall leaves nothing of ours behind. The
# Debian package installs with apt-get, its program and man page work, and
# purge removes it.
set -u
. "$(dirname "$0")/lib.sh"
trap e2e_cleanup EXIT
"$VALDORIC_ROOT/scripts/package.sh" >/dev/null || { fail "scripts/package.sh"; e2e_finish; }
PACKAGES="$VALDORIC_ROOT/build/packages"
VERSION=$(sed -n 's/^project(valdoric VERSION \([0-9.]*\).*/\1/p' "$VALDORIC_ROOT/CMakeLists.txt")
expect() {
    if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: got '$2', want '$3'"; fi
}

echo "-- the zip"
expect "the zip holds exactly the program, README and LICENSE" \
    "$(unzip -Z1 "$PACKAGES/Valdoric-$VERSION-win64.zip" | sort | tr '\n' ' ')" \
    "LICENSE README.md valdoric.exe "

echo "-- the installer under Wine"
e2e_start_display
e2e_prepare_native_runs
timeout 300 wine "$PACKAGES/Valdoric-$VERSION-setup.exe" /S
timeout 60 wineserver -w
FOLDER="$WINEPREFIX/drive_c/Program Files/Valdoric"
expect "installed files" "$(ls "$FOLDER" 2>/dev/null | sort | tr '\n' ' ')" \
    "LICENSE README.md Uninstall.exe valdoric.exe "
shortcuts() { find "$WINEPREFIX/drive_c" -iname 'Valdoric.lnk' 2>/dev/null; }
[ -n "$(shortcuts)" ] && pass "a Start-menu shortcut" || fail "no Start-menu shortcut"
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Valdoric'
registered=$(wine reg query "$UNINSTALL_KEY" /v DisplayVersion 2>/dev/null | tr -d '\r' |
    awk '/DisplayVersion/ { print $NF }')
expect "the uninstaller is registered with the version" "$registered" "$VERSION"

start_program "$E2E_WORK/installed-run" "$FOLDER/valdoric.exe" || e2e_finish
post_command 108
wait_for 20 test -s "$RUN_DIR/temp.dat"
sleep 1
same_as_default_run "$RUN_DIR/temp.dat" 0 && pass "the installed program calculates the default run" ||
    fail "the installed program's temp.dat"
keys ctrl+x
wait_program_exit 30
expect "the installed program's exit code" "$EXIT_CODE" 0

timeout 120 wine "$FOLDER/Uninstall.exe" /S
# The uninstaller copies itself away and works from there.
wait_for 60 sh -c "! test -e '$FOLDER'" && pass "the install folder is gone" ||
    fail "left behind: $(ls "$FOLDER")"
[ -z "$(shortcuts)" ] && pass "the shortcut is gone" || fail "left behind: $(shortcuts)"
if wine reg query "$UNINSTALL_KEY" >/dev/null 2>&1; then
    fail "the uninstall registration is left behind"
else
    pass "the uninstall registration is gone"
fi

echo "-- the Debian package"
apt-get purge -y -q valdoric-cli >/dev/null 2>&1 || true
if DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$PACKAGES/valdoric-cli_${VERSION}_amd64.deb" >/dev/null; then
    pass "apt-get installs the package"
    expect "valdoric-cli --version" "$(/usr/bin/valdoric-cli --version)" "valdoric-cli $VERSION"
    man -P cat valdoric-cli 2>/dev/null | grep -q -- "--one-time" && pass "man valdoric-cli" ||
        fail "man valdoric-cli"
    (cd "$E2E_WORK" && /usr/bin/valdoric-cli run --chart installed.png) && [ -s "$E2E_WORK/installed.png" ] &&
        pass "the installed program draws a chart" || fail "the installed program's chart"
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q valdoric-cli >/dev/null
    [ ! -e /usr/bin/valdoric-cli ] && ! dpkg -s valdoric-cli >/dev/null 2>&1 &&
        pass "purge removes it" || fail "purge left valdoric-cli behind"
else
    fail "apt-get install of the package"
fi
e2e_finish

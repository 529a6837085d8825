# apt_get ARGS...: apt-get that waits while another package manager holds
# its locks (a machine still installing its updates after boot, say), for
# up to 15 minutes. apt's own lock timeout covers dpkg's lock; the lock of
# the package lists is waited for here. A dpkg run that was cut off earlier
# (a machine stopped while installing) is finished once with
# `dpkg --configure -a`, as apt itself asks, and the command tried again.
# Sourced by install-deps.sh.
apt_get() {
    apt_get_log=$(mktemp)
    apt_get_tries=0
    while :; do
        if $sudo apt-get -o DPkg::Lock::Timeout=900 "$@" 2>"$apt_get_log"; then
            cat "$apt_get_log" >&2
            rm -f "$apt_get_log"
            return 0
        fi
        cat "$apt_get_log" >&2
        apt_get_tries=$((apt_get_tries + 1))
        if grep -q "dpkg was interrupted" "$apt_get_log" && [ -z "${apt_get_configured:-}" ]; then
            apt_get_configured=1
            echo "install-deps: finishing an interrupted dpkg run first (dpkg --configure -a)" >&2
            $sudo env DEBIAN_FRONTEND=noninteractive dpkg --configure -a || true
            continue
        fi
        if ! grep -q -e "Could not get lock" -e "Unable to lock" -e "Unable to acquire" "$apt_get_log" ||
            [ "$apt_get_tries" -ge 180 ]; then
            rm -f "$apt_get_log"
            return 1
        fi
        echo "install-deps: another package manager holds apt's lock; waiting for it" >&2
        sleep 5
    done
}

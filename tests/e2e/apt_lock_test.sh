#!/bin/sh
# The set-up scripts on a machine where another package manager holds apt's
# locks for a while (as one still installing its updates after boot): apt
# is waited for, not given up on. The locks are held by a process of this
# test for 12 seconds; apt-get update and install through the scripts'
# apt_get must both succeed, and only after the locks are free.
set -u
. "$(dirname "$0")/lib.sh"
trap e2e_cleanup EXIT
[ "$(id -u)" -eq 0 ] || { echo "skipped: apt's locks are root's"; exit 0; }
sudo=""
. "$VALDORIC_ROOT/scripts/apt-waiting.sh"

HOLD=12
# perl is part of every Debian system; fcntl locks are what apt takes.
perl -e '
    use Fcntl;
    my @held;
    for my $path (@ARGV[1..$#ARGV]) {
        sysopen(my $fh, $path, O_RDWR | O_CREAT) or die "$path: $!";
        my $lock = pack("s s x4 q q i x4", F_WRLCK, 0, 0, 0, 0);
        fcntl($fh, F_SETLK, $lock) or die "lock $path: $!";
        push @held, $fh;
    }
    $| = 1; print "held\n"; sleep $ARGV[0];
' "$HOLD" /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock \
    >"$E2E_WORK/holder.out" 2>&1 &
HOLDER=$!
wait_for 10 grep -q held "$E2E_WORK/holder.out" || fail "the locks could not be taken: $(cat "$E2E_WORK/holder.out")"

started=$(date +%s)
if apt_get update -q >"$E2E_WORK/update.out" 2>&1; then
    pass "apt-get update waited for the lock of the package lists"
else
    fail "apt-get update gave up: $(tail -3 "$E2E_WORK/update.out")"
fi
[ $(($(date +%s) - started)) -ge $((HOLD - 2)) ] && pass "it ran once the locks were free" ||
    fail "update did not wait for the locks"
wait "$HOLDER"

perl -e 'use Fcntl; sysopen(my $fh, $ARGV[1], O_RDWR) or die; my $lock = pack("s s x4 q q i x4", F_WRLCK, 0, 0, 0, 0); fcntl($fh, F_SETLK, $lock) or die "$!"; $| = 1; print "held\n"; sleep $ARGV[0];' \
    "$HOLD" /var/lib/dpkg/lock-frontend >"$E2E_WORK/holder.out" 2>&1 &
HOLDER=$!
wait_for 10 grep -q held "$E2E_WORK/holder.out" || fail "the lock could not be taken"
started=$(date +%s)
# A package every machine of the tests has: nothing is changed.
if DEBIAN_FRONTEND=noninteractive apt_get install -y -q --no-install-recommends cmake \
    >"$E2E_WORK/install.out" 2>&1; then
    pass "apt-get install waited for dpkg's lock"
else
    fail "apt-get install gave up: $(tail -3 "$E2E_WORK/install.out")"
fi
[ $(($(date +%s) - started)) -ge $((HOLD - 2)) ] && pass "it ran once the lock was free" ||
    fail "install did not wait for the lock"
wait "$HOLDER"

# An empty journal entry: dpkg has nothing to finish, but apt-get refuses to
# go on until dpkg --configure -a has run.
: >/var/lib/dpkg/updates/0000
if DEBIAN_FRONTEND=noninteractive apt_get install -y -q --no-install-recommends cmake \
    >"$E2E_WORK/interrupted.out" 2>&1; then
    pass "apt-get install went on after finishing the interrupted dpkg run"
else
    fail "apt-get install gave up: $(tail -3 "$E2E_WORK/interrupted.out")"
fi
grep -q "dpkg was interrupted" "$E2E_WORK/interrupted.out" && pass "apt had reported the interrupted run" ||
    fail "apt did not see the interrupted run: $(tail -3 "$E2E_WORK/interrupted.out")"
[ ! -e /var/lib/dpkg/updates/0000 ] && pass "dpkg's journal is empty again" || fail "the journal entry is still there"
rm -f /var/lib/dpkg/updates/0000
e2e_finish

#!/bin/sh
# Sweeps on a real cluster scheduler: a one-node Slurm cluster (munged,
# slurmctld, slurmd from Debian's packages) started here as this test's own
# processes, with its configuration, key, state and sockets in a scratch
# folder. The README's array job is submitted as it stands and its merged
# result compared byte for byte with the same script run as one process; a
# larger job is cancelled mid-run, submitted again, and its resumed and
# merged result compared the same way. Every daemon is stopped at the end.
set -u
. "$(dirname "$0")/lib.sh"
SLURM_TMP="$E2E_WORK/slurm-cluster"
MUNGE_PID=""
CTLD_PID=""
SLURMD_PID=""

stop_cluster() {
    if [ -n "$CTLD_PID" ]; then
        scancel --user=root >/dev/null 2>&1
        wait_for 30 sh -c '[ -z "$(squeue -h 2>/dev/null)" ]'
    fi
    for pid in $SLURMD_PID $CTLD_PID $MUNGE_PID; do
        kill -TERM "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    e2e_cleanup
}
trap stop_cluster EXIT

"$VALDORIC_ROOT/scripts/install-deps.sh" slurm
export PATH="$NATIVE_BUILD:$PATH"
command -v valdoric-cli >/dev/null || { echo "valdoric-cli is not built" >&2; exit 1; }

# The README's job script and merge command, as they stand there.
readme_block() {
    sed -n "/^<!-- $1/,/^<!-- \/$1 -->/p" "$VALDORIC_ROOT/README.md" | sed '1d;$d' | sed 's/^    //'
}
JOB_SCRIPT=$(readme_block cluster-job)
MERGE_COMMAND=$(readme_block cluster-merge)
[ -n "$JOB_SCRIPT" ] && [ -n "$MERGE_COMMAND" ] || { fail "the README's cluster section"; e2e_finish; }

echo "-- starting munged, slurmctld and slurmd"
mkdir -p "$SLURM_TMP/munge/etc" "$SLURM_TMP/munge/run" "$SLURM_TMP/munge/lib" \
         "$SLURM_TMP/state" "$SLURM_TMP/spool" "$SLURM_TMP/log"
chmod 711 "$E2E_WORK" "$SLURM_TMP" "$SLURM_TMP/munge"
chmod 700 "$SLURM_TMP/munge/etc" "$SLURM_TMP/munge/lib"
mungekey -c -k "$SLURM_TMP/munge/etc/munge.key" >/dev/null 2>&1
munged -F --key-file="$SLURM_TMP/munge/etc/munge.key" --socket="$SLURM_TMP/munge/run/munge.sock" \
    --pid-file="$SLURM_TMP/munge/run/munged.pid" --seed-file="$SLURM_TMP/munge/lib/munged.seed" \
    --log-file=/dev/null >"$SLURM_TMP/munged.out" 2>&1 &
MUNGE_PID=$!
wait_for 10 test -S "$SLURM_TMP/munge/run/munge.sock" || { fail "munged did not start"; e2e_finish; }

# Ports from this process's number, so that two test runs do not meet.
port=$((20000 + ($$ % 20000) * 2))
cpus=$(nproc)
cat >"$SLURM_TMP/slurm.conf" <<CONF
ClusterName=valtest
SlurmctldHost=localhost
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$SLURM_TMP/munge/run/munge.sock
StateSaveLocation=$SLURM_TMP/state
SlurmdSpoolDir=$SLURM_TMP/spool
SlurmctldPidFile=$SLURM_TMP/slurmctld.pid
SlurmdPidFile=$SLURM_TMP/slurmd.pid
SlurmctldLogFile=$SLURM_TMP/log/slurmctld.log
SlurmdLogFile=$SLURM_TMP/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
MailProg=/bin/true
ReturnToService=2
KillWait=5
NodeName=localhost CPUs=$cpus State=UNKNOWN
PartitionName=debug Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$SLURM_TMP/slurm.conf"
slurmctld -D -c >"$SLURM_TMP/slurmctld.out" 2>&1 &
CTLD_PID=$!
slurmd -D -c >"$SLURM_TMP/slurmd.out" 2>&1 &
SLURMD_PID=$!
if wait_for 30 sh -c '[ "$(sinfo -h -o %T 2>/dev/null)" = idle ]'; then
    pass "a one-node cluster is up"
else
    tail -5 "$SLURM_TMP/slurmctld.out" "$SLURM_TMP/log/slurmctld.log" >&2
    fail "the cluster did not come up"
    e2e_finish
fi

# Runs a job script as one process (shard 1/1) in folder $1.
run_alone() {
    mkdir -p "$1"
    (cd "$1" && SLURM_ARRAY_TASK_ID=1 SLURM_ARRAY_TASK_COUNT=1 sh ../job.sh) ||
        fail "the job script as one process"
}

# Merges the parts in folder $1 as the README says and compares with $2.
merge_and_compare() {
    (cd "$1" && sh -c "$MERGE_COMMAND") || { fail "$3: merging the parts"; return; }
    if cmp -s "$1/sweep.csv" "$2"; then
        pass "$3: the merged table is the one-process table, byte for byte ($(($(wc -l <"$2") - 2)) rows)"
    else
        fail "$3: the merged table differs from the one-process table"
    fi
}

# Submits ../job.sh from folder $1 with sbatch --wait, the tasks' output
# named $2-<job>_<task>.out; $3 says what the job is.
submit_and_wait() {
    if (cd "$1" && timeout 300 sbatch --wait --quiet --output="$2-%A_%a.out" ../job.sh); then
        pass "$3 ran to its end"
    else
        fail "$3 failed"
        cat "$1/$2"-*.out >&2
    fi
}

echo "-- the README's array job"
mkdir -p "$E2E_WORK/readme/jobs"
printf '%s\n' "$JOB_SCRIPT" >"$E2E_WORK/readme/job.sh"
run_alone "$E2E_WORK/readme/alone"
submit_and_wait "$E2E_WORK/readme/jobs" slurm "the README's array job (sbatch --wait)"
parts=$(ls "$E2E_WORK"/readme/jobs/part-*.csv 2>/dev/null | wc -l)
[ "$parts" = 4 ] && pass "4 array tasks wrote 4 parts" || fail "$parts parts instead of 4"
merge_and_compare "$E2E_WORK/readme/jobs" "$E2E_WORK/readme/alone/part-1.csv" "README job"

echo "-- a job cancelled mid-run and submitted again"
mkdir -p "$E2E_WORK/cancel/jobs"
# The README's script with a longer sweep: seconds per task.
printf '%s\n' "$JOB_SCRIPT" |
    sed 's|--vary r0=1:4:0.05 --vary latent=2:8:1|--vary r0=1.1:1.3:0.00004 --t-max 10000|' \
    >"$E2E_WORK/cancel/job.sh"
grep -q "t-max 10000" "$E2E_WORK/cancel/job.sh" || fail "the longer job script"
run_alone "$E2E_WORK/cancel/alone"
job=$(cd "$E2E_WORK/cancel/jobs" && sbatch --parsable --output=slurm-%A_%a.out ../job.sh)
# Once a part has rows, but before the job is done.
if wait_for 60 sh -c "[ \$(cat '$E2E_WORK'/cancel/jobs/part-*.csv 2>/dev/null | wc -l) -gt 8 ]"; then
    scancel "$job"
    wait_for 30 sh -c "[ -z \"\$(squeue -h -j $job 2>/dev/null)\" ]"
    rows=$(cat "$E2E_WORK"/cancel/jobs/part-*.csv | grep -vc '^[#r]')
    total=$(($(wc -l <"$E2E_WORK/cancel/alone/part-1.csv") - 2))
    if [ "$rows" -gt 0 ] && [ "$rows" -lt "$total" ]; then
        pass "scancel stopped the job with $rows of $total rows written"
    else
        fail "the cancelled job had $rows of $total rows"
    fi
    grep -qh "stopped by SIGTERM after" "$E2E_WORK"/cancel/jobs/slurm-*.out &&
        pass "a task said how far it came" || fail "no task said how far it came"
else
    fail "the job wrote no rows"
fi
submit_and_wait "$E2E_WORK/cancel/jobs" resumed "the cancelled job submitted again"
merge_and_compare "$E2E_WORK/cancel/jobs" "$E2E_WORK/cancel/alone/part-1.csv" "cancelled and resumed job"

e2e_finish

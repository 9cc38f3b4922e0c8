#!/bin/bash
# The farm example on a one-node Slurm cluster started here, as root, in a temporary folder: a
# munge key and munged, slurmctld and slurmd on private ports without cgroup plug-ins. The example
# array bakes the bundled sequence in 4 chunks and caches it in 4 parts, the dependent step merges
# them; the frames must equal one local bake byte for byte and the merged cache one local cache run.
# Every daemon started here is stopped by its pid, whether the test passed or not.
#
#   tests/apps/farm-test.sh BUILD_DIR
set -euo pipefail
build=$(readlink -f "${1:?usage: $0 BUILD_DIR}")
here=$(dirname "$(readlink -f "$0")")
example="$here/../../examples/farm"
korvane="$build/bin/korvane"
sequence="$build/examples/wave/wave0001.obj"
frames=0..94
playback="--rate 0.5 --blend"
chunks=4

[ "$(id -u)" = 0 ] || { echo "farm-test: the one-node cluster runs as root; run it as root" >&2; exit 1; }
if [ ! -x "$korvane" ] || [ ! -f "$sequence" ]; then
    echo "farm-test: build first ($korvane, $sequence)" >&2
    exit 1
fi

work=$(mktemp -d /tmp/korvane-farm.XXXXXX)
chmod 700 "$work"
pids=()
passed=0
stop() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -TERM "${pids[i]}" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ "$passed" != 1 ]; then
        for log in "$work"/*.log "$work"/shared/logs/*.log; do
            [ -f "$log" ] && { echo "== $log"; tail -20 "$log"; }
        done
    fi
    rm -rf "$work"
}
trap stop EXIT
trap "exit 1" INT TERM

# A port nothing listens on, from the private range.
free_port() {
    local port
    while :; do
        port=$((40000 + RANDOM % 20000))
        ss -Hltn "sport = :$port" 2>/dev/null | grep -q . || { echo "$port"; return; }
    done
}

mkdir -p "$work/munge" "$work/state" "$work/spool" "$work/shared"
chmod 700 "$work/munge"
mungekey --create --keyfile="$work/munge/munge.key"
munged --foreground --force --socket="$work/munge/munge.sock" --key-file="$work/munge/munge.key" \
    --pid-file="$work/munge/munged.pid" --log-file="$work/munged.log" --seed-file="$work/munge/seed" \
    >"$work/munged.out.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/munge/munge.sock" ] && break; sleep 0.05; done

host=$(hostname -s)
ctld_port=$(free_port)
slurmd_port=$(free_port)
export SLURM_CONF="$work/slurm.conf"
cat >"$SLURM_CONF" <<CONF
ClusterName=korvane-farm-test
SlurmctldHost=$host
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/munge.sock
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MpiDefault=none
MailProg=/bin/true
MinJobAge=600
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=farm Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
slurmctld -D -i -f "$SLURM_CONF" >"$work/slurmctld.out.log" 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" >"$work/slurmd.out.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
    state=$(sinfo -h -N -o %T 2>/dev/null || true)
    [ "$state" = idle ] && break
    sleep 0.1
done
[ "$state" = idle ] || { echo "farm-test: the node did not come up (state '${state:-none}')" >&2; exit 1; }
echo "farm-test: one-node cluster up (slurmctld :$ctld_port, slurmd :$slurmd_port)"

shared="$work/shared"
read -r bake merge < <(KORVANE="$korvane" FRAMES="$frames" PLAYBACK="$playback" \
    "$example/submit.sh" "$sequence" "$shared" "$chunks")
echo "farm-test: submitted array job $bake ($chunks chunks) and merge job $merge"
# wait_job ID: waits until the job (every task of an array) has ended; fails unless all completed with 0.
wait_job() {
    for _ in $(seq 1200); do
        [ -z "$(squeue -h -j "$1" -o %i 2>/dev/null)" ] && break
        sleep 0.25
    done
    local states
    states=$(scontrol -o show job "$1" | sed -n 's/.*JobState=\([A-Z_]*\).*ExitCode=\([0-9:]*\).*/\1 \2/p' | sort -u)
    [ "$states" = "COMPLETED 0:0" ] && return 0
    echo "farm-test: job $1 ended as: ${states:-unknown}" >&2
    return 1
}
# A failed chunk leaves the merge waiting on a dependency that can never be met.
wait_job "$bake" || { scancel "$merge"; exit 1; }
wait_job "$merge"

local_out="$work/local"
# shellcheck disable=SC2086 # several options
"$korvane" --quiet bake "$sequence" $playback --frames "$frames" --out "$local_out/frames/f####.ply" >/dev/null
"$korvane" --quiet cache "$sequence" -o "$local_out/cache.kvc" >/dev/null
diff -r "$local_out/frames" "$shared/frames" >/dev/null ||
    { echo "farm-test: the farm's frames differ from one local bake" >&2; diff -rq "$local_out/frames" "$shared/frames" | head >&2; exit 1; }
cmp "$local_out/cache.kvc" "$shared/cache.kvc" ||
    { echo "farm-test: the merged cache differs from one local cache run" >&2; exit 1; }
passed=1
frame_count=$(find "$shared/frames" -type f | wc -l)
part_count=$(find "$shared/parts" -name 'part-*.kvc' | wc -l)
echo "farm-test: passed: $frame_count frames from $chunks chunks equal one local bake;" \
    "the cache merged from $part_count parts equals one cache run"

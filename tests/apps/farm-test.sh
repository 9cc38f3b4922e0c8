#!/bin/bash
# The farm example on Slurm clusters started here, as root, in a temporary folder: a munge key and
# munged, slurmctld and slurmd on private ports without cgroup plug-ins.
#
# 1. One node: the example array bakes the bundled sequence in 4 chunks and caches it in 4 parts,
#    the dependent step merges them.
# 2. Three nodes, n1 to n3, each a slurmd in a UTS namespace of its own: the array runs a larger
#    generated sequence in 3 chunks, and the nodes of two chunks are lost while they bake (each
#    frozen between two frames): one with every process of its namespace killed, one cut off from
#    the controller, its bake let go on once the task runs again elsewhere, so that two tries of one
#    chunk write the same frames at once (killed at the end with the rest of its namespace). The
#    array must complete by the requeue, and each requeued try keep the frames already whole.
#
# Each time the frames must equal one local bake byte for byte and the merged cache one local cache
# run. Every process started here is stopped by its pid (or killed with its namespace), whether the
# test passed or not. It prints what the three-node run measured: each task's bake, the sizes of
# what it reads and writes, the merge.
#
#   tests/apps/farm-test.sh BUILD_DIR
set -euo pipefail
build=$(readlink -f "${1:?usage: $0 BUILD_DIR}")
here=$(dirname "$(readlink -f "$0")")
example="$here/../../examples/farm"
korvane="$build/bin/korvane"
sequence="$build/examples/wave/wave0001.obj"

[ "$(id -u)" = 0 ] || { echo "farm-test: the clusters run as root; run it as root" >&2; exit 1; }
if [ ! -x "$korvane" ] || [ ! -f "$sequence" ]; then
    echo "farm-test: build first ($korvane, $sequence)" >&2
    exit 1
fi

work=$(mktemp -d /tmp/korvane-farm.XXXXXX)
chmod 700 "$work"
pids=()
passed=0
members=()  # processes of the lost nodes, frozen (a stopped process keeps its pid)
stop() {
    for pid in "${members[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -TERM "${pids[i]}" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ "$passed" != 1 ]; then
        for log in "$work"/*.log "$work"/*/shared/logs/*.log; do
            [ -f "$log" ] && { echo "== $log"; tail -20 "$log"; }
        done
    fi
    rm -rf "$work"
}
trap stop EXIT
trap "exit 1" INT TERM

# forget PID...: the pids of ended daemons leave the list, as the system may give them to others.
forget() {
    local keep=() p
    for p in "${pids[@]}"; do [[ " $* " == *" $p "* ]] || keep+=("$p"); done
    pids=("${keep[@]}")
}

# A port nothing listens on, from the private range.
free_port() {
    local port
    while :; do
        port=$((40000 + RANDOM % 20000))
        ss -Hltn "sport = :$port" 2>/dev/null | grep -q . || { echo "$port"; return; }
    done
}

# The processes whose UTS namespace is the one of pid $1 (-ef compares the namespaces' inodes).
namespace_pids() {
    local p
    for p in /proc/[0-9]*; do
        [[ $p/ns/uts -ef /proc/$1/ns/uts ]] 2>/dev/null && echo "${p#/proc/}"
    done
    return 0
}

mkdir -p "$work/munge" "$work/one" "$work/three/spool"
chmod 700 "$work/munge"
mungekey --create --keyfile="$work/munge/munge.key"
munged --foreground --force --socket="$work/munge/munge.sock" --key-file="$work/munge/munge.key" \
    --pid-file="$work/munge/munged.pid" --log-file="$work/munged.log" --seed-file="$work/munge/seed" \
    >"$work/munged.out.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/munge/munge.sock" ] && break; sleep 0.05; done

host=$(hostname -s)

# write_conf NAME CTLD_PORT: the settings both clusters share; the caller adds its nodes.
write_conf() {
    mkdir -p "$work/$1/state"
    cat <<CONF
ClusterName=korvane-$1
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$2
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/munge.sock
StateSaveLocation=$work/$1/state
SlurmctldPidFile=$work/$1/slurmctld.pid
SlurmctldLogFile=$work/$1-slurmctld.log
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
CONF
}

# wait_nodes COUNT: until COUNT nodes are idle.
wait_nodes() {
    local idle=0
    for _ in $(seq 300); do
        idle=$(sinfo -h -N -o %T 2>/dev/null | grep -c '^idle$' || true)
        [ "$idle" = "$1" ] && return 0
        sleep 0.1
    done
    echo "farm-test: $idle of $1 nodes came up: $(sinfo -h -N -o '%N %T' 2>/dev/null | tr '\n' ' ')" >&2
    exit 1
}

# wait_job ID: waits until the job (every task of an array) has ended; fails unless all completed with 0.
wait_job() {
    for _ in $(seq 1200); do
        [ -z "$(squeue -h -j "$1" -o %i 2>/dev/null)" ] && break
        sleep 0.25
    done
    local states
    states=$(scontrol -o show job "$1" | sed -n 's/.*JobState=\([A-Z_]*\).*ExitCode=\([0-9:]*\).*/\1 \2/p' | sort -u | paste -sd,)
    [ "$states" = "COMPLETED 0:0" ] && return 0
    echo "farm-test: job $1 ended as: ${states:-unknown}" >&2
    return 1
}

# compare SEQUENCE FRAMES PLAYBACK SHARED: the farm's frames against one local bake and its merged
# cache against one local cache run (temporary files a killed try left beside the frames aside).
compare() {
    local local_out
    local_out="$(dirname "$4")/local"
    # shellcheck disable=SC2086 # several options
    "$korvane" --quiet bake "$1" $3 --frames "$2" --out "$local_out/frames/f####.ply" --format json \
        >"$local_out.bake.json"
    "$korvane" --quiet cache "$1" -o "$local_out/cache.kvc" >/dev/null
    diff -r -x '.*.tmp' "$local_out/frames" "$4/frames" >/dev/null ||
        { echo "farm-test: the farm's frames differ from one local bake" >&2; diff -rq -x '.*.tmp' "$local_out/frames" "$4/frames" | head >&2; exit 1; }
    cmp "$local_out/cache.kvc" "$4/cache.kvc" ||
        { echo "farm-test: the merged cache differs from one local cache run" >&2; exit 1; }
}

# --- 1. One node --------------------------------------------------------------------------------
export SLURM_CONF="$work/one/slurm.conf"
ctld_port=$(free_port)
slurmd_port=$(free_port)
{
    write_conf one "$ctld_port"
    cat <<CONF
SlurmdPort=$slurmd_port
SlurmdSpoolDir=$work/one/spool
SlurmdPidFile=$work/one/slurmd.pid
SlurmdLogFile=$work/one-slurmd.log
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=farm Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
} >"$SLURM_CONF"
slurmctld -D -i -f "$SLURM_CONF" >"$work/one-slurmctld.out.log" 2>&1 &
one_ctld=$!
pids+=("$one_ctld")
slurmd -D -f "$SLURM_CONF" >"$work/one-slurmd.out.log" 2>&1 &
one_slurmd=$!
pids+=("$one_slurmd")
wait_nodes 1
echo "farm-test: one-node cluster up (slurmctld :$ctld_port, slurmd :$slurmd_port)"

shared="$work/one/shared"
read -r bake merge < <(KORVANE="$korvane" FRAMES=0..94 PLAYBACK="--rate 0.5 --blend" \
    "$example/submit.sh" "$sequence" "$shared" 4)
echo "farm-test: submitted array job $bake (4 chunks) and merge job $merge"
# A failed chunk leaves the merge waiting on a dependency that can never be met.
wait_job "$bake" || { scancel "$merge"; exit 1; }
wait_job "$merge"
compare "$sequence" 0..94 "--rate 0.5 --blend" "$shared"
echo "farm-test: one node passed: $(find "$shared/frames" -type f | wc -l) frames from 4 chunks equal" \
    "one local bake; the cache merged from $(find "$shared/parts" -name 'part-*.kvc' | wc -l) parts" \
    "equals one cache run"
kill -TERM "$one_slurmd" "$one_ctld"
wait "$one_slurmd" "$one_ctld" 2>/dev/null || true
forget "$one_slurmd" "$one_ctld"

# --- 2. Three nodes, one lost -------------------------------------------------------------------
# 25 frames of a 400 × 400 grid (161,201 vertices, 320,000 triangles, 7 MB of OBJ each), played at a
# quarter of the rate with blending: 96 frames, 32 a chunk, each task a part of 9 files or fewer.
seq3="$work/three/seq"
mkdir -p "$seq3"
writers=()
for i in $(seq 1 25); do
    awk -v n=400 -v k="$i" 'BEGIN {
        for (y = 0; y <= n; y++) for (x = 0; x <= n; x++) printf "v %d %d %.3f\n", x, y, k * ((x * 7 + y * 3) % 11) / 10
        for (y = 0; y < n; y++) for (x = 0; x < n; x++) { a = y * (n + 1) + x + 1; printf "f %d %d %d %d\n", a, a + 1, a + n + 2, a + n + 1 }
    }' >"$seq3/g$(printf %04d "$i").obj" &
    writers+=($!)
done
wait "${writers[@]}"
frames3=0..95
playback3="--rate 0.25 --blend"
chunk=32  # frames a task bakes
# The tasks whose nodes are lost: task 1's is killed whole; task 2's is cut off from the controller,
# its bake let go on beside its requeued try.
victims=(1 2)
declare -A mode=([1]=killed [2]="cut off")

export SLURM_CONF="$work/three/slurm.conf"
ctld_port=$(free_port)
declare -A node_port
{
    write_conf three "$ctld_port"
    cat <<CONF
SlurmdSpoolDir=$work/three/spool/%n
SlurmdPidFile=$work/three/slurmd-%n.pid
SlurmdLogFile=$work/three-slurmd-%n.log
SlurmdTimeout=5
JobRequeue=1
CONF
    for n in n1 n2 n3; do
        node_port[$n]=$(free_port)
        echo "NodeName=$n NodeAddr=127.0.0.1 Port=${node_port[$n]} CPUs=1 State=UNKNOWN"
    done
    echo "PartitionName=farm Nodes=n[1-3] Default=YES MaxTime=INFINITE State=UP"
} >"$SLURM_CONF"
slurmctld -D -i -f "$SLURM_CONF" >"$work/three-slurmctld.out.log" 2>&1 &
pids+=($!)
declare -A node_pid
for n in n1 n2 n3; do
    # shellcheck disable=SC2016 # expanded by the inner shell
    unshare --uts sh -c 'hostname "$1" && exec slurmd -D -f "$2"' sh "$n" "$SLURM_CONF" \
        >"$work/three-slurmd-$n.out.log" 2>&1 &
    node_pid[$n]=$!
    pids+=($!)
    disown  # its death is the test's doing, not news
done
wait_nodes 3
echo "farm-test: three-node cluster up (slurmctld :$ctld_port; n1 :${node_port[n1]}, n2 :${node_port[n2]}, n3 :${node_port[n3]})"

shared="$work/three/shared"
read -r bake merge < <(KORVANE="$korvane" FRAMES="$frames3" PLAYBACK="$playback3" \
    "$example/submit.sh" "$seq3/g0001.obj" "$shared" 3)
echo "farm-test: submitted array job $bake (3 chunks) and merge job $merge"

# The victims' nodes, once their tasks run.
declare -A lost=() ns_pid=()
deadline=$((SECONDS + 60))
for t in "${victims[@]}"; do
    while ((SECONDS < deadline)); do
        read -r state node < <(squeue -h -j "${bake}_$t" -o '%T %N' 2>/dev/null || true) || true
        [ "${state:-}" = RUNNING ] && [ -n "${node:-}" ] && { lost[$t]=$node; break; }
        sleep 0.02
    done
    [ -n "${lost[$t]:-}" ] || { echo "farm-test: task $t never ran" >&2; exit 1; }
    ns_pid[$t]=${node_pid[${lost[$t]}]}
done

# whole_frames TASK: how many of the task's frames are under their final names.
whole_frames() {
    local i count=0
    for ((i = $1 * chunk; i < ($1 + 1) * chunk; i++)); do
        [ -f "$shared/frames/f$(printf %04d "$i").ply" ] && count=$((count + 1))
    done
    echo "$count"
}
# freeze TASK: stops every process of the task's node, sets frozen[TASK] (their pids) and
# bake_of[TASK] (its bake's, if it runs one).
declare -A frozen=() bake_of=() caught=()
# held: the pids of the nodes caught so far, which stay frozen.
held() {
    local t
    for t in "${!caught[@]}"; do echo "${frozen[$t]}"; done
}
freeze() {
    local p ps
    mapfile -t ps < <(namespace_pids "${ns_pid[$1]}")
    kill -STOP "${ps[@]}" 2>/dev/null || true
    mapfile -t ps < <(namespace_pids "${ns_pid[$1]}")  # what forked meanwhile
    kill -STOP "${ps[@]}" 2>/dev/null || true
    frozen[$1]="${ps[*]}"
    # shellcheck disable=SC2206,SC2207 # lists of pids
    members=(${frozen[$1]} $(held))
    bake_of[$1]=""
    for p in "${ps[@]}"; do
        [[ $(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null) == "$korvane --quiet bake "* ]] && bake_of[$1]=$p
    done
    return 0
}
# Each node runs in steps until its bake is caught between its first and its last frame, and
# stays frozen from there.
for _ in $(seq 3000); do
    waiting=0
    for t in "${victims[@]}"; do
        [ -n "${caught[$t]:-}" ] && continue
        freeze "$t"
        count=$(whole_frames "$t")
        if [ -n "${bake_of[$t]}" ] && ((count > 0 && count < chunk)); then
            caught[$t]=$count
        elif ((count == chunk)); then
            echo "farm-test: task $t was not caught between its first and its last frame" >&2
            exit 1
        else
            # shellcheck disable=SC2086 # a list of pids
            kill -CONT ${frozen[$t]} 2>/dev/null || true
            # shellcheck disable=SC2207 # lists of pids
            members=($(held))
            waiting=1
        fi
    done
    ((waiting)) || break
    sleep 0.01
done
for t in "${victims[@]}"; do
    [ -n "${caught[$t]:-}" ] || { echo "farm-test: task $t was not caught while it baked" >&2; exit 1; }
done
# The nodes are lost. A killed node: every process of its namespace dies. A node cut off: its slurmd
# dies and the task's session (slurmstepd, the script, the bake) stays frozen until the bake is let
# go on beside its requeued try (the death of a stopped group's session leader would hang the group
# up, so the session dies only at the end).
members=()  # from here on: what stays of the lost nodes, the cut-off tasks' sessions
for t in "${victims[@]}"; do
    job_sid=$(ps -o sid= -p "${bake_of[$t]}" | tr -d ' ')
    for p in ${frozen[$t]}; do
        if [ "${mode[$t]}" = killed ] || [ "$(ps -o sid= -p "$p" | tr -d ' ')" != "$job_sid" ]; then
            kill -KILL "$p" 2>/dev/null || true
        else
            members+=("$p")
        fi
    done
    forget "${ns_pid[$t]}"
    echo "farm-test: node ${lost[$t]} ${mode[$t]} while task $t baked (${caught[$t]} of $chunk frames whole)"
done
lost_at=$EPOCHREALTIME

# Each task requeued and run on the node left; then a cut-off node's first try writes on beside it.
declare -A requeued_on=()
deadline=$((SECONDS + 400))
while ((SECONDS < deadline)) && ((${#requeued_on[@]} < ${#victims[@]})); do
    for t in "${victims[@]}"; do
        [ -n "${requeued_on[$t]:-}" ] && continue
        read -r state node < <(squeue -h -j "${bake}_$t" -o '%T %N' 2>/dev/null || true) || true
        # A try that ended between two looks.
        [ -n "${state:-}" ] || read -r state node < <(scontrol -o show job "${bake}_$t" |
            sed -n 's/.*JobState=\([A-Z]*\) .* NodeList=\([^ ]*\) .*/\1 \2/p')
        if [[ ${state:-} =~ ^(RUNNING|COMPLETED)$ ]] && [ -n "${node:-}" ] && [ "$node" != "${lost[1]}" ] &&
            [ "$node" != "${lost[2]}" ]; then
            requeued_on[$t]=$node
            [ "${mode[$t]}" = killed ] || kill -CONT "${bake_of[$t]}"
            wait_s=$(awk -v a="$lost_at" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }')
            # When the controller gave the node up and requeued the task (SubmitTime), and when it
            # let the task run again (EligibleTime).
            read -r requeued eligible < <(scontrol -o show job "${bake}_$t" |
                sed -n 's/.*SubmitTime=\([^ ]*\) EligibleTime=\([^ ]*\).*/\1 \2/p')
            echo "farm-test: task $t requeued on $node $wait_s s after the loss (the loss noticed after" \
                "$(($(date -d "$requeued" +%s) - ${lost_at%.*})) s, the requeued task held" \
                "$(($(date -d "$eligible" +%s) - $(date -d "$requeued" +%s))) s)$([ "${mode[$t]}" = killed ] ||
                    echo "; its first try writes on beside it")"
        fi
    done
    sleep 0.05
done
for t in "${victims[@]}"; do
    [ -n "${requeued_on[$t]:-}" ] || { echo "farm-test: task $t was not requeued on another node" >&2; exit 1; }
done

wait_job "$bake" || { scancel "$merge"; exit 1; }
wait_job "$merge"
# running PID: whether the process runs (a zombie whose frozen parent cannot reap it does not).
running() { kill -0 "$1" 2>/dev/null && ! grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
for _ in $(seq 600); do running "${bake_of[2]}" || break; sleep 0.1; done
kill -KILL "${members[@]}" 2>/dev/null || true
for p in "${members[@]}"; do
    if running "$p"; then
        echo "farm-test: process $p of a lost node is left" >&2
        exit 1
    fi
done
members=()

# Each requeued try's summary: the frames whole at the loss kept, only the others written.
kept=""
for t in "${victims[@]}"; do
    restarts=$(scontrol -o show job "${bake}_$t" | sed -n 's/.*Restarts=\([0-9]*\).*/\1/p')
    [ "${restarts:-0}" -ge 1 ] || { echo "farm-test: task $t shows no restart" >&2; exit 1; }
    summary=$(grep -o '{"written": [0-9]*, "skipped": [1-9][0-9]*, "failed": 0[^}]*}' \
        "$shared/logs/chunk-${bake}_$t.log" | head -1 || true)
    written=$(sed -n 's/.*"written": \([0-9]*\).*/\1/p' <<<"$summary")
    skipped=$(sed -n 's/.*"skipped": \([0-9]*\).*/\1/p' <<<"$summary")
    if [ -z "$summary" ] || ((skipped < caught[$t] || written + skipped != chunk)); then
        echo "farm-test: task $t's requeued try did not keep the ${caught[$t]} whole frames and write" \
            "the rest: ${summary:-no summary}" >&2
        exit 1
    fi
    kept+=" task $t (${mode[$t]}) kept $skipped and wrote $written on ${requeued_on[$t]};"
done
compare "$seq3/g0001.obj" "$frames3" "$playback3" "$shared"
passed=1
echo "farm-test: three nodes passed: two lost, the array completed by the requeue;$kept" \
    "$(find "$shared/frames" -name '*.ply' | wc -l) frames equal one local bake, the merged cache one cache run"

# The figures of the run, for the cost model: each try's bake and the merge, timed here.
for t in 0 1 2; do
    grep -o '{"written"[^}]*}' "$shared/logs/chunk-${bake}_$t.log" | sed "s/^/farm-test: task $t bake: /"
done
echo "farm-test: one local bake of all $((3 * chunk)) frames: $(cat "$work/three/local.bake.json")"
frame_bytes=$(stat -c %s "$shared/frames/f0000.ply")
file_bytes=$(stat -c %s "$seq3/g0001.obj")
part_bytes=$(stat -c %s "$shared/parts/part-0000.kvc")
echo "farm-test: an input file is $file_bytes bytes, a frame $frame_bytes bytes, a part $part_bytes bytes"
start=$EPOCHREALTIME
"$korvane" --quiet kvc merge "$shared"/parts/part-*.kvc -o "$work/three/remerged.kvc" >/dev/null
echo "farm-test: merging the 3 parts ($(stat -c %s "$work/three/remerged.kvc") bytes) takes" \
    "$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }') s"

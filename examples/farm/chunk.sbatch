#!/bin/bash
# One array task of a farm bake: this task's chunk of the scene frames, then this task's share of
# the sequence cached into a part for the merge step. Every task reads the sequence from and
# writes into the shared folder; any task may run again (requeued, resumed): --skip-existing
# keeps the frames it finished, and a part appears under its name only when whole.
#
# Environment (submit.sh sets it): KORVANE (the program), SEQUENCE (one file of the sequence, the
# same path on every node), SHARED (the shared output folder), FRAMES (A..B), PLAYBACK (options
# of bake, e.g. "--rate 0.5 --blend"), FORMAT (ply or obj). Under another scheduler, set TASK (0
# to TASKS-1) and TASKS from its own array variables; the script needs nothing else of Slurm.
#
# A task whose node is lost runs again elsewhere (--requeue, whatever the cluster's JobRequeue) and
# writes below the log of its first try (--open-mode=append).
#SBATCH --job-name=korvane-chunk
#SBATCH --cpus-per-task=1
#SBATCH --requeue
#SBATCH --open-mode=append
set -euo pipefail
: "${KORVANE:?}" "${SEQUENCE:?}" "${SHARED:?}" "${FRAMES:?A..B}"

task=${TASK:-$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-0}))}
tasks=${TASKS:-${SLURM_ARRAY_TASK_COUNT:-1}}
echo "korvane chunk: task $task of $tasks, try $((${SLURM_RESTART_COUNT:-0} + 1)) on $(hostname)"

# share FIRST LAST: this task's part of FIRST..LAST as "A..B", nothing when it has none.
share() {
    local first=$1 last=$2 count per a b
    count=$((last - first + 1))
    per=$(((count + tasks - 1) / tasks))
    a=$((first + task * per))
    b=$((a + per - 1))
    ((b > last)) && b=$last
    ((a <= b)) && echo "$a..$b"
    return 0
}

frames=$(share "${FRAMES%..*}" "${FRAMES#*..}")
if [ -n "$frames" ]; then
    # shellcheck disable=SC2086 # PLAYBACK holds several options
    "$KORVANE" --quiet bake "$SEQUENCE" $PLAYBACK --frames "$frames" \
        --out "$SHARED/frames/f####.${FORMAT:-ply}" --skip-existing --format json
fi

count=$("$KORVANE" --quiet info "$SEQUENCE" --format json | sed -n 's/.*"count": \([0-9]*\).*/\1/p' | head -1)
files=$(share 0 $((count - 1)))
if [ -n "$files" ]; then
    part="$SHARED/parts/part-$(printf %04d "$task").kvc"
    # A name of this try's own: a first try cut off from the scheduler may still be writing its own.
    partial="$SHARED/parts/.part-$task.$(hostname).$$.kvc.tmp"
    "$KORVANE" --quiet cache "$SEQUENCE" --files "$files" -o "$partial"
    mv -f "$partial" "$part"
fi

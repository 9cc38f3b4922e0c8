#!/bin/bash
# Submits a farm bake to Slurm: CHUNKS array tasks of chunk.sbatch, then merge.sbatch once they
# have all succeeded. Prints the two job ids.
#
#   KORVANE=/opt/korvane/bin/korvane FRAMES=0..94 PLAYBACK="--rate 0.5 --blend" \
#     examples/farm/submit.sh /shared/shots/wave/wave0001.obj /shared/out/wave 4
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: KORVANE=... FRAMES=A..B [PLAYBACK=...] [FORMAT=ply|obj] $0 SEQUENCE SHARED [CHUNKS]" >&2
    exit 2
fi
here=$(dirname "$(readlink -f "$0")")
export SEQUENCE=$1 SHARED=$2 KORVANE=${KORVANE:-korvane} FRAMES=${FRAMES:?FRAMES=A..B} PLAYBACK=${PLAYBACK:-}
export FORMAT=${FORMAT:-ply}
chunks=${3:-4}
mkdir -p "$SHARED/frames" "$SHARED/parts" "$SHARED/logs"
bake=$(sbatch --parsable --array=0-$((chunks - 1)) --output="$SHARED/logs/chunk-%A_%a.log" "$here/chunk.sbatch")
bake=${bake%%;*}
merge=$(sbatch --parsable --dependency=afterok:"$bake" --output="$SHARED/logs/merge-%j.log" "$here/merge.sbatch")
echo "$bake ${merge%%;*}"

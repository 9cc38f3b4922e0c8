#!/bin/bash
# The step after every chunk: the parts of the cache merged into one file, checked.
# Environment as chunk.sbatch: KORVANE, SHARED.
#SBATCH --job-name=korvane-merge
set -euo pipefail
"$KORVANE" --quiet kvc merge "$SHARED"/parts/part-*.kvc -o "$SHARED/cache.kvc"
"$KORVANE" --quiet kvc verify "$SHARED/cache.kvc"

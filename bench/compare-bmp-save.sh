#!/usr/bin/env bash
# The BMP save of a 1920 x 1080 32-bit snapshot to a file (temporary file, fdatasync, rename)
# against its floor: the same bytes laid out beforehand, written to a new file in one write and
# made durable with fdatasync. Both in bmp_bench, pinned to one core, repetitions interleaved at
# random, medians; goal at most 1.2 x the floor. Both replace a file of their own in the same
# folder on every run (the save by its rename, the floor by an unlink first), so both pay for
# freeing the old file's blocks. The disk's flush makes single rounds noisy: ROUNDS=n runs n
# rounds and judges the median of their ratios.
# Usage: bench/compare-bmp-save.sh [build folder]
#   REPS=n repetitions (default 21)   ROUNDS=n rounds (default 1)   CPU=n the core (default 2)
#   TMPDIR=folder the disk to use
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
bench=$build/bench/bmp_bench
[ -x "$bench" ] || { echo "no $bench: build the target bmp_bench first" >&2; exit 1; }

ratios=()
for ((round = 1; round <= ${ROUNDS:-1}; ++round)); do
    ratio=$(taskset -c "${CPU:-2}" "$bench" --benchmark_filter='^(WriteBmp32|PlainWriteSync32)$' \
        --benchmark_repetitions="${REPS:-21}" --benchmark_enable_random_interleaving=true \
        --benchmark_min_time=0.2 --benchmark_format=json 2>/dev/null |
    python3 -c "$(cat <<'PY'
import json, statistics, sys
runs = {}
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("run_type") == "iteration":
        runs.setdefault(b["run_name"], []).append(b["real_time"])
save, floor = statistics.median(runs["WriteBmp32"]), statistics.median(runs["PlainWriteSync32"])
print(f"BMP save, 32-bit, 1920 x 1080, medians of {len(runs['WriteBmp32'])} interleaved runs (ms):",
      file=sys.stderr)
print(f"  save {save:.2f}   floor (write + fdatasync) {floor:.2f}   ratio {save / floor:.3f}",
      file=sys.stderr)
print(f"{save / floor:.4f}")
PY
)")
    ratios+=("$ratio")
done
python3 - "${ratios[@]}" <<'PY'
import statistics, sys
ratio = statistics.median(float(r) for r in sys.argv[1:])
print(f"median ratio of {len(sys.argv) - 1} round(s): {ratio:.3f}   goal <= 1.2: "
      f"{'met' if ratio <= 1.2 else 'NOT met'}")
sys.exit(0 if ratio <= 1.2 else 1)
PY

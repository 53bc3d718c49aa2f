#!/usr/bin/env bash
# Scaling of the whole headless path (qvlc-inspect): 1,000 against 10,000 labels, and
# 20,000 lines with 100 include blocks against 200,000 lines with 1,000 blocks, and a chain of
# 10,000 include files (each including the next) against one of 100,000.
# Prints each median time and the three ratios (target: at most 13 for 10 times the input; the
# 100,000-file chain within 5 s).
# Usage: scripts/scaling.sh [BUILD_DIR]   (default: build; RUNS=N sets the runs per case)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
bin=$build/bin
runs=${RUNS:-5}
bash "$root/scripts/deps.sh" hyperfine >/dev/null
for tool in qvlc-genscript qvlc-inspect; do
    [ -x "$bin/$tool" ] || { echo "missing $bin/$tool: build first (ninja -C $build $tool)"; exit 1; }
done
work=$(mktemp -d /tmp/qvlc-scaling.XXXXXX)
trap 'rm -rf "$work"' EXIT

# case name, generator arguments
cases=(
    "labels_1000|--labels 1000"
    "labels_10000|--labels 10000"
    "lines_20000_inc_100|--lines 20000 --includes 100"
    "lines_200000_inc_1000|--lines 200000 --includes 1000"
    "chain_10000|--labels 10 --includes 1 --include-files 10000 --chain"
    "chain_100000|--labels 10 --includes 1 --include-files 100000 --chain"
)
declare -A median lines
cd "$root"   # qvlc-inspect reads res/icon.ico from the working folder
for entry in "${cases[@]}"; do
    name=${entry%%|*} args=${entry#*|}
    # shellcheck disable=SC2086
    info=$("$bin/qvlc-genscript" $args --out "$work/$name")
    script=${info%% *}
    lines[$name]=$(sed -E 's/.* lines=([0-9]+).*/\1/' <<<"$info")
    # One checked run first: the script must run through without a start-up failure.
    if ! "$bin/qvlc-inspect" -run "$script" >"$work/$name.json"; then
        echo "$name: qvlc-inspect failed:"; head -c 600 "$work/$name.json"; echo; exit 1
    fi
    hyperfine --style none --runs "$runs" --warmup 1 --export-json "$work/$name.hf.json" \
        "$bin/qvlc-inspect -run $script" >/dev/null
    median[$name]=$(python3 -c 'import json,sys; print("%.4f" % json.load(open(sys.argv[1]))["results"][0]["median"])' \
        "$work/$name.hf.json")
done

printf '%-24s %10s %12s\n' case lines median_s
for entry in "${cases[@]}"; do
    name=${entry%%|*}
    printf '%-24s %10s %12s\n' "$name" "${lines[$name]}" "${median[$name]}"
done
status=0
ratio() {  # label, small case, large case
    local r
    r=$(python3 -c 'import sys; print("%.2f" % (float(sys.argv[2]) / float(sys.argv[1])))' "${median[$2]}" "${median[$3]}")
    local verdict=met
    python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) <= 13 else 1)' "$r" || { verdict=MISSED; status=1; }
    printf '%-44s %8s   (target <= 13: %s)\n' "$1" "$r" "$verdict"
}
ratio "ratio 10x labels" labels_1000 labels_10000
ratio "ratio 10x lines and include blocks" lines_20000_inc_100 lines_200000_inc_1000
ratio "ratio 10x chained include files" chain_10000 chain_100000
python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) < 5 else 1)' "${median[chain_100000]}" \
    && echo "chain of 100,000 files: ${median[chain_100000]} s (target < 5 s: met)" \
    || { echo "chain of 100,000 files: ${median[chain_100000]} s (target < 5 s: MISSED)"; status=1; }
exit $status

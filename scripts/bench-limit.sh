#!/usr/bin/env bash
# Near the limit: a 1,000,000-line script with 5,000 include blocks. In one process qvlc-limit
# times reading and splitting the file, then load, clean, include and compile of the same file
# (target: at most 5 times the reading); /usr/bin/time -v gives the peak memory of that process
# (target: at most 4 times the script's size plus 64 MiB).
# Usage: scripts/bench-limit.sh [BUILD_DIR]   (LINES=N and INCLUDES=K change the script)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
bin=$build/bin
lines=${LINES:-1000000}
includes=${INCLUDES:-5000}
for tool in qvlc-genscript qvlc-limit; do
    [ -x "$bin/$tool" ] || { echo "missing $bin/$tool: build first (ninja -C $build $tool)"; exit 1; }
done
work=$(mktemp -d /tmp/qvlc-limit.XXXXXX)
trap 'rm -rf "$work"' EXIT
info=$("$bin/qvlc-genscript" --lines "$lines" --includes "$includes" --out "$work")
script=${info%% *}
bytes=$(stat -c %s "$script")
echo "script: $info"
set +e
timeout "${TIMEOUT:-900}" /usr/bin/time -v -o "$work/time.txt" "$bin/qvlc-limit" --repeat 3 "$script" >"$work/out.txt"
rc=$?
set -e
cat "$work/out.txt"
[ "$rc" -eq 0 ] || { echo "qvlc-limit failed or timed out (exit $rc)"; exit 1; }
peak_kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
python3 - "$work/out.txt" "$bytes" "$peak_kib" <<'PY'
import sys
values = dict(line.split(None, 1) for line in open(sys.argv[1]) if line.strip())
size, peak = int(sys.argv[2]), int(sys.argv[3]) * 1024
ratio = float(values["ratio"])
limit = 4 * size + 64 * 2**20
ok = True
def verdict(good):
    global ok
    ok &= good
    return "met" if good else "MISSED"
print(f"pipeline / read+split  {ratio:.2f}   (target <= 5: {verdict(ratio <= 5)})")
print(f"peak memory            {peak / 2**20:.1f} MiB for a {size / 2**20:.1f} MiB script; "
      f"limit {limit / 2**20:.1f} MiB   (target: {verdict(peak <= limit)})")
sys.exit(0 if ok else 1)
PY

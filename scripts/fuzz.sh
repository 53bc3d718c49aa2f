#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer) in
# build-fuzz and runs each for SECONDS (default 60). Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
# Each target keeps its corpus in build-fuzz/corpus/TARGET; a crash, hang (over 1 s per input),
# leak or sanitizer report leaves its input in build-fuzz/artifacts/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_script fuzz_includes fuzz_text_to_integer fuzz_text_to_number
                                     fuzz_value_to_boolean fuzz_to_text)

bash scripts/deps.sh clang libclang-rt-14-dev
build=$root/build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQVLC_FUZZ=ON -DQVLC_SANITIZE=ON -DQVLC_TESTS=OFF -DQVLC_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# Seeds: the samples and golden scripts as main scripts, composed include sets, and
# a few texts at the edges of each conversion.
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{script,includes,integer,number,boolean,double}
find samples tests/golden fuzz/seeds/script -name '*.qvs' -exec cp -t "$seeds/script" {} + 2>/dev/null || true
cp fuzz/seeds/includes/* "$seeds/includes/"
cp "$seeds"/script/* "$seeds/includes/" 2>/dev/null || true
n=0
for t in "42" "  42" "42 " "-2147483648" "2147483647" "2147483648" "\$FFFFFFFF" "\$100000000" "0x1f" "-x10" \
         "X7fffffff" "+0" "-" "" "0X" "00000000000000000000001"; do
    printf '%s' "$t" > "$seeds/integer/$n"; n=$((n + 1))
done
for t in "1.5" " -2.5E-3 " "1E4932" "1.2E4933" "1E-5000" ".5" "5." "e5" "+1e+10" "0.1" "abc" "1,5" \
         "true" "yes" "0" "accept" "-1" "-0.5" "1E309" "NAN" "INF"; do
    printf '%s' "$t" > "$seeds/number/$n"; cp "$seeds/number/$n" "$seeds/boolean/$n"; n=$((n + 1))
done
python3 - "$seeds/double" <<'PY'
import math, struct, sys
values = [0.0, -0.0, 1536.0, 0.1, 1e-5, 1e-4, math.pi, 1e15, 1e16, 1.5e20, 123456789012345.0,
          5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, float("inf"), -float("inf"),
          float("nan"), 0.5, 999999999999999.5, 9.999999999999995e-4]
for i, v in enumerate(values):
    open(f"{sys.argv[1]}/{i}", "wb").write(struct.pack("<d", v))
PY

declare -A seed_of=([fuzz_script]=script [fuzz_includes]=includes [fuzz_text_to_integer]=integer
                    [fuzz_text_to_number]=number [fuzz_value_to_boolean]=boolean [fuzz_to_text]=double)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/sanitizer-suppressions/lsan.supp:print_suppressions=0}
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/artifacts" "$build/logs"
failed=()
for t in "${targets[@]}"; do
    corpus=$build/corpus/$t
    mkdir -p "$corpus"
    extra=()
    case $t in fuzz_script|fuzz_includes) extra=(-dict="$root/fuzz/qvs.dict" -max_len=8192) ;; esac
    echo "== $t: $seconds s"
    if "$build/bin/$t" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$build/artifacts/$t-" "${extra[@]}" \
            "$corpus" "$seeds/${seed_of[$t]}" >"$build/logs/$t.log" 2>&1; then
        grep -E '^#[0-9]+.*(DONE|cov:)' "$build/logs/$t.log" | tail -n 1
        grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$build/logs/$t.log" || true
    else
        failed+=("$t")
        tail -n 40 "$build/logs/$t.log"
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzz targets with findings: ${failed[*]} (inputs in $build/artifacts)"
    exit 1
fi
echo "All fuzz targets ran $seconds s without a finding."

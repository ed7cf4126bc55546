#!/usr/bin/env bash
# Builds the content loader's fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for SECONDS (default 60) from the seed corpus.
# Exits non-zero when the fuzzer finds a crash, a leak or undefined behaviour; the input
# that triggered it is left in build-fuzz/ as crash-*, leak-* or timeout-*.
#
#   tools/fuzz/run-content-fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
case "$seconds" in
'' | *[!0-9]*)
    echo "run-content-fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2
    exit 2
    ;;
esac
build=build-fuzz
cmake -S tools/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
# The corpus that the run grows lives in the build folder; the seeds stay as they are.
mkdir -p "$build/corpus"
"$build/content_fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -dict=tools/fuzz/content.dict \
    -artifact_prefix="$build/" "$build/corpus" tools/fuzz/corpus

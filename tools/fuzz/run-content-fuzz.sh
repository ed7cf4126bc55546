#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs them from their seed corpora for SECONDS in all (default 60), split between them:
#   content  the content loader on the engine core (tools/fuzz/corpus), 40 % of the time
#   game     the whole load: the game's components, scene building, physics steps, over
#            the game's content folder (tools/fuzz/corpus-game), 60 % of the time
# Exits non-zero when a fuzzer finds a crash, a leak, undefined behaviour or a timeout; the
# input that triggered it is left in build-fuzz/ as content-crash-*, game-leak-*, ...
#
#   tools/fuzz/run-content-fuzz.sh [SECONDS] [content|game|both]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
which=${2:-both}
case "$seconds" in
'' | *[!0-9]*)
    echo "run-content-fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2
    exit 2
    ;;
esac
case "$which" in
content) content_s=$seconds game_s=0 ;;
game) content_s=0 game_s=$seconds ;;
both)
    content_s=$((seconds * 2 / 5))
    game_s=$((seconds - content_s))
    ;;
*)
    echo "run-content-fuzz.sh: the target is content, game or both, not '$which'" >&2
    exit 2
    ;;
esac
build=build-fuzz
cmake -S tools/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
# The corpora that the runs grow live in the build folder; the seeds stay as they are.
run() { # target seconds dictionary seeds
    local target=$1 time=$2 dict=$3 seeds=$4
    [ "$time" -gt 0 ] || return 0
    mkdir -p "$build/corpus-$target"
    echo "== $target fuzzer, $time s"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/${target}_fuzzer" \
        -max_total_time="$time" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -dict="$dict" -artifact_prefix="$build/$target-" \
        "$build/corpus-$target" "$seeds"
}
run content "$content_s" tools/fuzz/content.dict tools/fuzz/corpus
run game "$game_s" tools/fuzz/game.dict tools/fuzz/corpus-game

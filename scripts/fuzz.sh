#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time from the seed
# corpus kept in fuzz/corpus (the tree is not changed: new inputs go to a
# temporary folder).
#
#   bash scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build-fuzz"
seconds=${1:-60}

bash "$here/scripts/install-packages.sh" fuzz

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DZELVAR_BUILD_FUZZ=ON -DZELVAR_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
targets=(fuzz_settings fuzz_commandline)
cmake --build "$build" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
    corpus="$work/${target#fuzz_}"
    mkdir -p "$corpus"
    cp "$here/fuzz/corpus/${target#fuzz_}/"* "$corpus/"
    echo "== $target, $seconds s"
    "$build/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
        -print_final_stats=1 "$corpus" 2>"$work/$target.log" || {
        tail -50 "$work/$target.log"
        exit 1
    }
    grep -E "^(Done|stat::number_of_executed_units)" "$work/$target.log" || true
done

#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh test
tools/check-format.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON >/dev/null
cmake --build build/test
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j "$(nproc)" "$@"
# The threads under ThreadSanitizer: the ad network's worker and the
# autoplay planner's helpers, in small programs.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_TSAN=ON -DQM_BUILD_BENCH=OFF >/dev/null
cmake --build build/tsan --target test_services
TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/test_services --gtest_filter='AdNetwork*'
cmake --build build/tsan --target test_ads
TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/test_ads
cmake --build build/tsan --target test_bot
TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/test_bot --gtest_filter='SwingPilot.*'
# A Release build with the default options (tests and benchmarks) must
# compile too: the optimiser's warnings differ from the Debug build's.
# Built, not run.
cmake -S . -B build/release-check -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release-check

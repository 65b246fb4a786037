#!/usr/bin/env bash
# Builds marvane and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-sanitize/ and runs the whole test suite, then builds the fuzz
# targets with clang in build-fuzz/ and replays their seed corpora.
set -euo pipefail
cd "$(dirname "$0")"

. ./scripts/packages.sh
ensure_packages g++ cmake make pkg-config libgtest-dev libbenchmark-dev \
  nlohmann-json3-dev libcurl4-openssl-dev zlib1g-dev fonts-liberation ca-certificates \
  libpodofo-dev libfreetype-dev fonts-dejavu-core poppler-utils qpdf zsh fish elvish openssl clang-14 libclang-rt-14-dev

jobs="${MARVANE_JOBS:-$(nproc)}"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DMARVANE_SANITIZE=ON -DMARVANE_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-sanitize && ctest --output-on-failure -j "$jobs")

# The fuzz targets, built with clang in build-fuzz/, each run once over its
# committed seeds.
MARVANE_JOBS="$jobs" fuzz/run.sh --replay

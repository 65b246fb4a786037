#!/usr/bin/env bash
# Builds marvane and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-sanitize/ and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"

. ./scripts/packages.sh
ensure_packages g++ cmake make pkg-config libgtest-dev libbenchmark-dev \
  nlohmann-json3-dev libcurl4-openssl-dev zlib1g-dev fonts-liberation ca-certificates \
  libpodofo-dev poppler-utils qpdf zsh fish elvish openssl

jobs="${MARVANE_JOBS:-$(nproc)}"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DMARVANE_SANITIZE=ON -DMARVANE_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build-sanitize
ctest --output-on-failure -j "$jobs"

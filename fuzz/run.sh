#!/usr/bin/env bash
# Fuzz campaigns over the libFuzzer targets of fuzz/, built with clang++-14
# in build-fuzz/. Installs what a fuzz build needs when it is missing.
#
#   fuzz/run.sh NAME SECONDS [libFuzzer options...]
#       runs the target NAME (e.g. csv_trajectory, or csv_trajectory_fuzz)
#       for SECONDS, starting from the committed seeds in fuzz/corpus/NAME;
#       new inputs go to build-fuzz/corpus/NAME, findings (crash-*, leak-*,
#       timeout-*) to build-fuzz/artifacts/NAME/. An input that runs longer
#       than 10 s counts as a hang (-timeout=10; a later -timeout given in the
#       options wins).
#   fuzz/run.sh --replay
#       builds every target and runs each once over its committed seeds,
#       with the same 10 s limit per input.
set -euo pipefail
# Seconds one input may run before libFuzzer reports it as a hang; its own
# default (1200 s) would hide every hang from a shorter campaign.
timeout_seconds=10
cd "$(dirname "$0")/.."

build=build-fuzz
jobs="${MARVANE_JOBS:-$(nproc)}"

. ./scripts/packages.sh

# What a fuzz build needs (only what is missing is installed): the
# libraries of the program and clang-14 with its sanitizer and libFuzzer
# runtimes.
ensure_fuzz_packages() {
  ensure_packages g++ cmake make pkg-config nlohmann-json3-dev libcurl4-openssl-dev zlib1g-dev \
    fonts-liberation libpodofo-dev libfreetype-dev clang-14 libclang-rt-14-dev
}

configure() {
  # Once: configuring again rewrites generated sources and relinks everything.
  [ -f "$build/CMakeCache.txt" ] && return 0
  cmake -S . -B "$build" -DMARVANE_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMARVANE_TESTS=OFF -DMARVANE_BENCH=OFF >/dev/null
}

targets() {
  local dir
  for dir in fuzz/corpus/*/; do basename "$dir"; done
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

if [ "${1:-}" = "--replay" ]; then
  ensure_fuzz_packages
  configure
  # The targets alone: the program and its loadable modules are not needed.
  cmake --build "$build" -j "$jobs" --target $(targets | sed 's/$/_fuzz/')
  for name in $(targets); do
    if ! out="$("$build/fuzz/${name}_fuzz" -runs=0 -timeout="$timeout_seconds" "fuzz/corpus/$name" 2>&1)"; then
      printf '%s\n' "$out" >&2
      echo "replay of $name failed" >&2
      exit 1
    fi
    echo "replay $name: $(printf '%s\n' "$out" | grep '^Done' || true)"
  done
  exit 0
fi

if [ "$#" -lt 2 ]; then
  echo "usage: fuzz/run.sh NAME SECONDS [libFuzzer options...] | fuzz/run.sh --replay" >&2
  echo "targets: $(targets | tr '\n' ' ')" >&2
  exit 2
fi
name="${1%_fuzz}"
seconds="$2"
shift 2
if [ ! -d "fuzz/corpus/$name" ]; then
  echo "no target '$name'; targets: $(targets | tr '\n' ' ')" >&2
  exit 2
fi

ensure_fuzz_packages
configure
cmake --build "$build" -j "$jobs" --target "${name}_fuzz"
mkdir -p "$build/corpus/$name" "$build/artifacts/$name"
exec "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout="$timeout_seconds" \
  -artifact_prefix="$build/artifacts/$name/" -print_final_stats=1 "$@" "$build/corpus/$name" "fuzz/corpus/$name"

#!/usr/bin/env bash
# Installs what marvane needs on Debian 12 (only what is missing) and makes
# a Release build in build/.
set -euo pipefail
cd "$(dirname "$0")"

. ./scripts/packages.sh
ensure_packages g++ cmake make pkg-config libgtest-dev libbenchmark-dev \
  nlohmann-json3-dev libcurl4-openssl-dev zlib1g-dev fonts-liberation ca-certificates \
  libpodofo-dev libfreetype-dev

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMARVANE_TESTS=OFF
cmake --build build -j "$(nproc)"
echo "Built build/marvane"

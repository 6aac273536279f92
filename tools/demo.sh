#!/usr/bin/env bash
# Installs what is missing, builds the filter application and the test host
# that plays the plug-in's part, and draws a picture in pencil through the
# bridge. Usage: bash tools/demo.sh [INPUT [OUTPUT]]
set -euo pipefail
cd "$(dirname "$0")/.."

input=${1:-assets/coffee.png}
output=${2:-out/coffee-pencil.png}

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target linecast-host
mkdir -p "$(dirname "$output")"
build/plugins/testhost/LinecastHost.plugin/Contents/Linux-x86-64/linecast-host \
  --log "$(dirname "$output")/bridge.log" "$input" "$output"

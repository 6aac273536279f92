#!/usr/bin/env bash
# Installs what is missing, builds the plug-ins and the test hosts that load
# them as a video editor does, and draws a picture through each plug-in.
# Usage: bash tools/demo.sh [INPUT [OUTPUT_FOLDER]]
set -euo pipefail
cd "$(dirname "$0")/.."

input=${1:-assets/coffee.png}
outdir=${2:-out}
name=$(basename "${input%.*}")

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target ae-harness ofx-host
mkdir -p "$outdir"

# The artistic style through the After Effects plug-in, in a host that plays
# After Effects (its logs go to a temporary home, removed at the end).
build/tests/plugins/ae/ae-harness --temp-home "$input" "$outdir/$name-artistic.png"

# The classic style through the OpenFX plug-in, in the OpenFX test host.
build/tests/plugins/ofx/ofx-host "$input" "$outdir/$name-classic.png"

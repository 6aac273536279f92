#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those still missing.
# Safe to run again: a second run finds everything present and does nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtbase5-dev-tools qttools5-dev-tools qttools5-dev libqt5svg5-dev
  libboost-dev libboost-date-time-dev
  libfmt-dev
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  fonts-roboto-unhinted
  libpng-dev zlib1g-dev libturbojpeg0-dev libjpeg62-turbo-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the system packages the build, the tests and the benchmarks need,
# when any of them is missing (Debian 12).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-websockets-dev qt6-svg-dev qt6-httpserver-dev
  qcoro-qt6-dev qtkeychain-qt6-dev qt6-translations-l10n libgl-dev tzdata
  libbenchmark-dev libsimdjson-dev libssl-dev
  zip unzip
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

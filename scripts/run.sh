#!/usr/bin/env bash
# Sets up, builds and runs the app.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$(nproc)"
if [ -x build/release/zelvo_waiter/zelvo_waiter ]; then
  exec build/release/zelvo_waiter/zelvo_waiter "$@"
fi
echo "The app arrives with the screens; the libraries are built in build/release."

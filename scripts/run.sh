#!/usr/bin/env bash
# Sets up, builds and runs the app under the user's display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$(nproc)"
app=build/release/zelvo_waiter/zelvo_waiter
[ -x "$app" ] || app=build/release/zelvo_waiter/zelvo_waiter.app/Contents/MacOS/zelvo_waiter
exec "$app" "$@"

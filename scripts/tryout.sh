#!/usr/bin/env bash
# Builds the program and runs it beside the try-out server, which answers every
# request of the tax server with fixed samples on 127.0.0.1. The settings of
# the try-out lie under build/tryout; the user's own settings stay untouched.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}

TRYOUT_DIR=$PWD/$BUILD_DIR/tryout
mkdir -p "$TRYOUT_DIR/config"
export XDG_CONFIG_HOME=$TRYOUT_DIR/config
rm -f "$TRYOUT_DIR/address"
"$BUILD_DIR/tools/TryOutServer" "$TRYOUT_DIR" "$BUILD_DIR/bin/ZvrWin" >"$TRYOUT_DIR/address" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
# The server prints its address once it listens and the settings point at it.
for _ in $(seq 300); do
    [[ -s $TRYOUT_DIR/address ]] && break
    kill -0 "$server" 2>/dev/null || { echo "the try-out server did not start" >&2; exit 1; }
    sleep 0.1
done
[[ -s $TRYOUT_DIR/address ]] || { echo "the try-out server did not start" >&2; exit 1; }
echo "try-out tax server: $(cat "$TRYOUT_DIR/address")"
"$BUILD_DIR/bin/ZvrWin" "$@"

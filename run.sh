#!/usr/bin/env bash
# Sets up, builds and starts the game. Any switches are handed to the game.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
ewt_install_packages
echo "run: building in build/"
ewt_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$ewt_root/build/ewt" "$@"

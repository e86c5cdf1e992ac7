#!/usr/bin/env bash
# Installs what is needed, builds, and runs stegdrop's main job: hiding a file
# in a PNG image and getting it back.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bash scripts/demo.sh

#!/usr/bin/env bash
# Until the window exists, the demonstration runs the engine's tests.
set -euo pipefail
cd "$(dirname "$0")/.."
ctest --test-dir build -R 'Payload|Embed|Cipher' --output-on-failure

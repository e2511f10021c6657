#!/usr/bin/env bash
# Builds a release build into build/bench and runs the certificate status benchmark: the card's two
# certificates asked for by 8 processes at once, cold and warm (pass another process count as the
# argument).
set -euo pipefail
# shellcheck source=bench/bench-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-lib.sh"
bench_build jurn-certstatus-bench
exec "$build/bin/jurn-certstatus-bench" "$@"

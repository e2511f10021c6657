#!/usr/bin/env bash
# Builds a release build into build/bench and runs the certificate status benchmark: the card's two
# certificates asked for by 8 processes at once, cold and warm (pass another process count as the
# argument).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
"$root/scripts/setup"
build=${JURN_BENCH_BUILD:-$root/build/bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJURN_BUILD_TESTS=OFF -DJURN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "${JURN_JOBS:-$(nproc)}" --target jurn-certstatus-bench
exec "$build/bin/jurn-certstatus-bench" "$@"

#!/usr/bin/env bash
# Builds a release build into build/bench and runs the PDF signing benchmark (1 MiB and 100 MiB by
# default; pass other sizes in MiB as arguments).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
"$root/scripts/setup"
build=${JURN_BENCH_BUILD:-$root/build/bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJURN_BUILD_TESTS=OFF -DJURN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "${JURN_JOBS:-$(nproc)}" --target jurn-pdfsign-bench
exec "$build/bin/jurn-pdfsign-bench" "$@"

#!/usr/bin/env bash
# Builds a release build into build/bench and runs the PDF signing benchmark (1 MiB and 100 MiB by
# default; pass other sizes in MiB as arguments).
set -euo pipefail
# shellcheck source=bench/bench-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-lib.sh"
bench_build jurn-pdfsign-bench
exec "$build/bin/jurn-pdfsign-bench" "$@"

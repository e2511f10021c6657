#!/usr/bin/env bash
# Builds a release build into build/bench, starts a pcscd bench with the simulated readers and the
# national card chip1-vob in the first one, and runs the PDF signing benchmark with the card beside
# pdfsig (arguments: COUNT SMALL_MB LARGE_MB, default 50 1 100). Stops the bench on every way out.
set -euo pipefail
# shellcheck source=bench/bench-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-lib.sh"
bench_jobs=4
bench_build jurn-pdfsign-card-bench cardsim-images jurn-cardsim-ifd cardsim-ctl

bench_start jurn-bench-pdfcard
bench_exec "$build/bin/cardsim-ctl" 0 insert "$build/cardsim-images/cards/chip1-vob/image.json" >/dev/null
bench_exec "$build/bin/jurn-pdfsign-card-bench" "$@"

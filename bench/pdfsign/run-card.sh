#!/usr/bin/env bash
# Builds a release build into build/bench, starts a pcscd bench with the simulated readers and the
# national card chip1-vob in the first one, and runs the PDF signing benchmark with the card beside
# pdfsig (arguments: COUNT SMALL_MB LARGE_MB, default 50 1 100). Stops the bench on every way out.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
"$root/scripts/setup"
build=${JURN_BENCH_BUILD:-$root/build/bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJURN_BUILD_TESTS=OFF -DJURN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "${JURN_JOBS:-4}" --target jurn-pdfsign-card-bench cardsim-images jurn-cardsim-ifd cardsim-ctl

benchdir=$(mktemp -d /tmp/jurn-bench-pdfcard.XXXXXX)
bench="$root/tools/cardsim/bench/cardsim-bench"
trap '"$bench" stop "$benchdir"; rm -rf "$benchdir"' EXIT
"$bench" start "$benchdir" --bin "$build/bin" >/dev/null
"$bench" exec "$benchdir" "$build/bin/cardsim-ctl" 0 insert "$build/cardsim-images/cards/chip1-vob/image.json" >/dev/null
"$bench" exec "$benchdir" "$build/bin/jurn-pdfsign-card-bench" "$@"

#!/usr/bin/env bash
# Builds the card-layer benchmark, starts a pcscd bench with the simulated readers, reads each
# national card profile (or the images given) through the card layer and prints the commands the
# card received, cold and warm, beside the floor. Stops the bench on every way out.
#
#   bench/cardlayer/run.sh [IMAGE...]
set -euo pipefail
# shellcheck source=bench/bench-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-lib.sh"
bench_build jurn-bench-cardlayer cardsim-images
bench_card_images "$@"
bench_start jurn-bench-cardlayer
for image in "${cards[@]}"; do
  bench_exec "$build/bin/jurn-bench-cardlayer" "$image"
done

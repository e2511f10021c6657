#!/usr/bin/env bash
# Builds the application-layer benchmark, starts a pcscd bench with the simulated readers, reads the
# identity data, photo and security object of each national card profile (or the images given)
# with every check, and prints the commands the card received, cold and warm, beside the floor, and
# the wall times. Stops the bench on every way out.
#
#   bench/applayer/run-identity.sh [IMAGE...]
set -euo pipefail
# shellcheck source=bench/bench-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-lib.sh"
bench_build jurn-bench-applayer cardsim-images
bench_card_images "$@"
bench_start jurn-bench-applayer
for image in "${cards[@]}"; do
  bench_exec "$build/bin/jurn-bench-applayer" "$image" "$images/pki/certs"
done

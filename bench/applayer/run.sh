#!/usr/bin/env bash
# Builds the application-layer benchmark, starts a pcscd bench with the simulated readers, reads the
# identity data, photo and security object of each national card profile (or the images given)
# with every check, and prints the commands the card received, cold and warm, beside the floor, and
# the wall times. Stops the bench on every way out.
#
#   bench/applayer/run.sh [IMAGE...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
"$root/scripts/setup"
build=${JURN_BENCH_BUILD:-$root/build/bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJURN_BUILD_TESTS=OFF \
  -DJURN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "${JURN_JOBS:-$(nproc)}" --target jurn-bench-applayer cardsim-images

images=${JURN_CARDSIM_IMAGES:-$build/cardsim-images}
if [ $# -eq 0 ]; then
  set -- "$images"/cards/{chip0-vob,chip0-kal,chip1-vob,chip1-kal}/image.json
fi

benchdir=$(mktemp -d /tmp/jurn-bench-applayer.XXXXXX)
trap '"$root/tools/cardsim/bench/cardsim-bench" stop "$benchdir"; rm -rf "$benchdir"' EXIT
"$root/tools/cardsim/bench/cardsim-bench" start "$benchdir" --bin "$build/bin" >/dev/null
for image in "$@"; do
  "$root/tools/cardsim/bench/cardsim-bench" exec "$benchdir" "$build/bin/jurn-bench-applayer" "$image" \
    "$images/pki/certs"
done

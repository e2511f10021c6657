#!/usr/bin/env bash
# Builds the SDK's benchmark, starts a pcscd bench with the chip version 1 identity card in the first
# reader and prints what a warm read of the identity's text fields costs through the SDK, beside its
# goal (at most 1 ms: the data are in memory). Stops the bench on every way out.
#
#   bench/eidlib/run.sh [READS]
set -euo pipefail
# shellcheck source=bench/bench-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-lib.sh"
bench_build jurn-bench-sdk-identity cardsim-images cardsim-ctl jurn-cardsim-ifd
bench_card_images
bench_start jurn-bench-sdk
# The certificates folder of an installation (the security object's CA), in a data folder of the bench.
export XDG_DATA_HOME=$benchdir/data XDG_CONFIG_HOME=$benchdir/config
mkdir -p "$XDG_DATA_HOME/eidstore/certs" "$XDG_CONFIG_HOME"
cp "$images/pki/certs/root-ca.der" "$images/pki/certs/sod-ca.der" "$XDG_DATA_HOME/eidstore/certs/"
CARDSIM_DIR=$benchdir bench_exec "$build/bin/cardsim-ctl" "Reader A" insert "$images/cards/chip1-vob/image.json" >/dev/null
bench_exec "$build/bin/jurn-bench-sdk-identity" "$@"

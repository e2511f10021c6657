#!/usr/bin/env bash
# Builds a release build into build/bench, starts a pcscd bench with the simulated readers and a
# national card, and signs one large file (1024 MiB of random bytes by default; pass another size
# in MiB) as XAdES into an ASiC container: the signer's hashing beside `openssl dgst -sha256` on the
# same file, the whole signature's time and the process's peak memory. Stops the bench on every way
# out.
set -euo pipefail
# shellcheck source=bench/bench-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-lib.sh"
bench_jobs=4
bench_build jurn-xades-bench cardsim-images cardsim-ctl jurn-cardsim-ifd

size=${1:-1024}
image=${JURN_CARDSIM_IMAGES:-$build/cardsim-images}/cards/chip1-vob/image.json
work=$(mktemp -d /tmp/jurn-bench-xades.XXXXXX)
benchdir="$work/bench"
trap '"$root/tools/cardsim/bench/cardsim-bench" stop "$benchdir" >/dev/null; rm -rf "$work"' EXIT
"$root/tools/cardsim/bench/cardsim-bench" start "$benchdir" --bin "$build/bin" >/dev/null
export CARDSIM_DIR="$benchdir" PCSCLITE_CSOCK_NAME="$benchdir/pcscd.comm" XDG_DATA_HOME="$work/data"
export JURN_USER_REGISTRY="$work/registry" JURN_MACHINE_REGISTRY="$work/machine-registry"
mkdir -p "$XDG_DATA_HOME"
"$build/bin/cardsim-ctl" "Reader A" insert "$image" >/dev/null
head -c "${size}M" /dev/urandom > "$work/large.bin"
# The file is read once so that both hashers find it in the page cache.
cat "$work/large.bin" > /dev/null
"$build/bin/jurn-xades-bench" "$work/large.bin" "Reader A" 123456

# shellcheck shell=bash
# Sourced by the benchmarks' run scripts (after `set -euo pipefail`). Sets root and build (the
# release build in build/bench, or $JURN_BENCH_BUILD) and gives:
#   bench_build TARGET...   scripts/setup, then the release build of the targets ($JURN_JOBS jobs,
#                           else $bench_jobs, else one per core)
#   bench_start NAME        a pcscd bench with the simulated readers in a fresh $benchdir, stopped
#                           and removed on every way out; bench_exec runs a command inside it
#   bench_card_images [IMAGE...]  sets cards to the images given, else the four national profiles
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${JURN_BENCH_BUILD:-$root/build/bench}
cardsim_bench="$root/tools/cardsim/bench/cardsim-bench"

bench_build() {
  "$root/scripts/setup"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJURN_BUILD_TESTS=OFF \
    -DJURN_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" -j "${JURN_JOBS:-${bench_jobs:-$(nproc)}}" --target "$@"
}

bench_start() {
  benchdir=$(mktemp -d "/tmp/$1.XXXXXX")
  trap '"$cardsim_bench" stop "$benchdir"; rm -rf "$benchdir"' EXIT
  "$cardsim_bench" start "$benchdir" --bin "$build/bin" >/dev/null
}

bench_exec() {
  "$cardsim_bench" exec "$benchdir" "$@"
}

bench_card_images() {
  images=${JURN_CARDSIM_IMAGES:-$build/cardsim-images}
  if [ $# -eq 0 ]; then
    set -- "$images"/cards/{chip0-vob,chip0-kal,chip1-vob,chip1-kal}/image.json
  fi
  # shellcheck disable=SC2034  # read by the sourcing script
  cards=("$@")
}

#!/usr/bin/env bash
# Builds the bindings' benchmark, starts a pcscd bench with the chip version 1 identity card in the
# first reader and prints, beside their goals: 10,000 warm reads of the identity's text fields (those
# of the SDK's benchmark, bench/identity_text_fields.txt, whose data are in memory: what a read costs
# is the SDK's and the binding's own work) through Java and through .NET beside the same through the
# C++ SDK, and each runtime's resident memory over 100,000 calls that return byte arrays by value
# (flat: no growth past the first 10,000 calls). Stops the bench on every way out.
#
#   bench/bindings/run.sh [READS] [BYTE ARRAY CALLS]
set -euo pipefail
# shellcheck source=bench/bench-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-lib.sh"
reads=${1:-10000}
calls=${2:-100000}
bench_build jurn-bench-bindings-cpp jurn-bench-bindings-jar jurn-libj cardsim-images cardsim-ctl jurn-cardsim-ifd jurn-bench-bindings-exe jurn-libcs
bench_card_images
bench_start jurn-bench-bindings
# The certificates folder of an installation (the security object's CA), in a data folder of the bench.
export XDG_DATA_HOME=$benchdir/data
mkdir -p "$XDG_DATA_HOME/eidstore/certs"
cp "$images/pki/certs/root-ca.der" "$images/pki/certs/sod-ca.der" "$XDG_DATA_HOME/eidstore/certs/"
CARDSIM_DIR=$benchdir bench_exec "$build/bin/cardsim-ctl" "Reader A" insert "$images/cards/chip1-vob/image.json" >/dev/null

cpp=$(bench_exec "$build/bin/jurn-bench-bindings-cpp" "$reads" | awk '$1 == "cpp" {print $2}')
# Each read asks the card for its identity (getID) and then each field of it: one call more than the
# fields. The time of one call says what a binding adds to it.
fields=$(grep -c '^get' "$root/bench/identity_text_fields.txt")
calls_per_read=$((fields + 1))
report() {  # NAME OUTPUT
  local seconds first last
  seconds=$(awk -v n="$1" '$1 == n {print $2}' <<<"$2")
  first=$(awk '$1 == "rss" && $2 == 10000 {print $3}' <<<"$2")
  last=$(awk '$1 == "rss" {v = $3} END {print v}' <<<"$2")
  if [ -z "$seconds" ] || [ -z "$cpp" ] || [ -z "$first" ]; then
    echo "$1: no figure (its run failed: $2)"
    return
  fi
  # The goal is what a caller meets: one warm read of the text fields within the SDK's own goal for
  # it (1 ms, bench/eidlib). Beside it, what the binding adds to each call; the ratio to C++ says
  # little now that C++ answers a field from memory in a fraction of a microsecond.
  awk -v n="$1" -v r="$reads" -v f="$fields" -v k="$calls_per_read" -v c="$cpp" -v j="$seconds" 'BEGIN {
    read_ms = j * 1000 / r
    printf "identity reads (%d of %d text fields, %d calls each) through %s: %.3f ms a read (goal: at most 1 ms, as through the SDK) %s; a call %.2f us beside C++ %.2f us (%.1fx)\n",
           r, f, k, n, read_ms, (read_ms <= 1 ? "met" : "MISSED"), j * 1e6 / (r * k), c * 1e6 / (r * k), j / c
  }'
  awk -v n="$1" -v calls="$calls" -v a="$first" -v b="$last" 'BEGIN {
    growth = (b - a) / 1024.0
    printf "%s resident memory over %d byte-array calls: %.1f MiB after 10,000, %.1f MiB at the end: %+.1f MiB (goal: flat, within 8 MiB) %s\n",
           n, calls, a / 1024.0, b / 1024.0, growth, (growth <= 8 ? "met" : "MISSED")
  }'
}
report java "$(bench_exec java -Xmx256m -Djava.library.path="$build/bin" \
  -cp "$build/bin/jurnlib.jar:$build/bin/jurnlib-bench.jar" zq.hoxan.eid.bench.IdentityReads "$reads" "$calls")"
report dotnet "$(LD_LIBRARY_PATH="$build/bin" bench_exec mono "$build/bin/jurnlib-bench.exe" "$reads" "$calls")"

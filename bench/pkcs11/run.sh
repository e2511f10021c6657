#!/usr/bin/env bash
# Builds the PKCS#11 module, starts a pcscd bench with the simulated readers and a national card in
# the PIN-pad reader, and measures what outside callers cost: "pkcs11-tool -O" (every object) cold
# (empty card-file cache) and warm (the cache of the cold run), and one signature, cold and warm.
# For each run it prints the wall time and the commands the card received (all of them, SELECT and
# READ BINARY); the simulated card answers at once, so the wall time is the module's, the card
# layer's and the PC/SC service's own. The warm runs print their goal beside the figure: the floor
# is what the card must still be asked once the card-file cache holds the card's files (which never
# change on an issued card): its serial number (the TokenInfo file, read once per connection, since
# the cache names a card's files by it: without asking, a cache could serve another card's files)
# and one check (a READ BINARY) per certificate; nothing else of the PKCS#15 structure. Stops the
# bench on every way out.
#
#   bench/pkcs11/run.sh [IMAGE]
set -euo pipefail
# shellcheck source=bench/bench-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-lib.sh"
bench_jobs=4
bench_build jurn-pkcs11 cardsim-images cardsim-ctl jurn-cardsim-ifd

image=${1:-${JURN_CARDSIM_IMAGES:-$build/cardsim-images}/cards/chip1-vob/image.json}
module="$build/bin/libjurn-pkcs11.so"
ctl="$build/bin/cardsim-ctl"
work=$(mktemp -d /tmp/jurn-bench-pkcs11.XXXXXX)
benchdir="$work/bench"
trap '"$root/tools/cardsim/bench/cardsim-bench" stop "$benchdir" >/dev/null; rm -rf "$work"' EXIT
"$root/tools/cardsim/bench/cardsim-bench" start "$benchdir" --bin "$build/bin" >/dev/null
export CARDSIM_DIR="$benchdir" PCSCLITE_CSOCK_NAME="$benchdir/pcscd.comm" XDG_DATA_HOME="$work/data"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$XDG_DATA_HOME"
reader="PinPad B"
"$ctl" "$reader" insert "$image" >/dev/null
slot=$(pkcs11-tool --module "$module" --list-slots | sed -n 's/^Slot \([0-9]*\) .*PinPad B.*/\1/p')
echo "hello" > "$work/message.txt"

# run NAME FLOOR COMMAND...: the wall time and the card's commands of one caller run; FLOOR (the
# most READ BINARY the run should need) is empty for a run without a goal.
run() {
  local name=$1 floor=$2; shift 2
  "$ctl" "$reader" log clear >/dev/null
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  "$ctl" "$reader" log | awk -v name="$name" -v ms=$(( (end - start) / 1000000 )) -v floor="$floor" '
    $1 == "apdu" { apdus++; ins = substr($2, 3, 2); if (ins == "A4") selects++; if (ins == "B0") reads++ }
    END {
      printf "%-22s %6d ms  %4d commands  %4d SELECT  %4d READ BINARY", name, ms, apdus, selects, reads
      if (floor != "") printf "   goal <= %d READ BINARY (the serial number, one check per certificate): %s", floor, reads <= floor ? "met" : "MISSED"
      printf "\n" }'
}

sign() {
  "$ctl" "$reader" keypad 123456 >/dev/null
  pkcs11-tool --module "$module" --slot "$slot" --sign --id 4600000000000000 -m SHA256-RSA-PKCS \
    -i "$work/message.txt" -o "$work/signature.bin"
}

echo "card: $image"
run "list objects, cold" "" pkcs11-tool --module "$module" --slot "$slot" -O
certificates=$(pkcs11-tool --module "$module" --slot "$slot" -O --type cert 2>/dev/null | grep -c '^Certificate Object')
run "list objects, warm" "$((certificates + 1))" pkcs11-tool --module "$module" --slot "$slot" -O
rm -rf "$XDG_DATA_HOME"/.jurn-ng
run "signature, cold" "" sign
run "signature, warm" "$((certificates + 1))" sign

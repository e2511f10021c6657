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
# bench on every way out. First, what every host pays before its first call: the module's load
# (dlopen), in fresh processes, beside its goal, and the libraries it brings.
#
#   bench/pkcs11/run.sh [IMAGE]
set -euo pipefail
# shellcheck source=bench/bench-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-lib.sh"
bench_jobs=4
bench_build jurn-pkcs11 jurn-bench-library-load cardsim-images cardsim-ctl jurn-cardsim-ifd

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

# The load: the median of 21 fresh processes (a second dlopen in one process costs nothing), with the
# fastest and the slowest, beside its floor measured the same way in the same run: the system
# libraries that the module's work needs (the PC/SC client, OpenSSL's libcrypto and zlib), loaded
# alone. Goal: at most three times the floor, that is the module's own libraries (the common
# library, which reads the settings as it loads, the PIN dialogs and the card layer) cost the loader
# at most twice what those system libraries do; the Qt, OpenGL and X11 libraries that the PIN
# dialogs once brought into every host made it about ten times. "libraries" is what the load adds
# to a process that has the C and C++ runtimes already.
mapfile -t system_libraries < <(ldd "$module" | awk '$1 ~ /^(libpcsclite|libcrypto|libz)\.so/ { print $3 }')
[ ${#system_libraries[@]} -eq 3 ] || { echo "the module's system libraries not found: ${system_libraries[*]}" >&2; exit 1; }
# The two in turn, so that other work on the machine weighs on both alike.
for _ in $(seq 21); do
  echo "floor $("$build/bin/jurn-bench-library-load" "${system_libraries[@]}")"
  echo "module $("$build/bin/jurn-bench-library-load" "$module")"
done | sort -k1,1 -k2,2n | awk '
  { n[$1]++; ms[$1, n[$1]] = $2; libraries[$1] = $3 }
  END {
    count = n["module"]; middle = (count + 1) / 2
    load = ms["module", middle]; floor = ms["floor", middle]
    printf "%-22s %6.1f ms  (%.1f to %.1f ms in %d processes)  %d libraries\n", "load the module", load,
      ms["module", 1], ms["module", count], count, libraries["module"]
    printf "%-22s %6.1f ms  %d libraries   goal <= 3.0x the floor: %.1fx, %s\n", "  its system libraries", floor,
      libraries["floor"], load / floor, load <= 3 * floor ? "met" : "MISSED" }'
echo "ldd of the module: $(ldd "$module" | wc -l) libraries"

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

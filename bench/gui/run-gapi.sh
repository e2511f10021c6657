#!/usr/bin/env bash
# Builds the GAPI benchmark (release) and prints, each beside its goal with "met" or "missed":
#   the PDF preview of the first and second page of a Debian documentation PDF at 120 dpi beside
#   pdftoppm -r 120 (goal: at most 1.1x; the second page opens no document);
#   the preview of a 13000 x 13000 point page at the signature pages' size (goals: under 100 ms,
#   the peak memory raised by under 64 MiB);
#   the user's own seal picture from a 20000 x 20000 PNG (refused from its header) and from a
#   5000 x 5000 PNG (decoded at the seal's size): each under 1 s, the peak memory raised by under
#   16 MiB;
#   identity data and photo through GAPI, cold and warm, beside the SDK's own reading of the same
#   card (goal: GAPI adds under 50 ms), for each national card profile (or the images given).
# Each identity run starts in a fresh HOME (an empty card-file cache); a pcscd bench is started and
# stopped around them.
#
#   bench/gui/run-gapi.sh [IMAGE...]
set -euo pipefail
# shellcheck source=bench/bench-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-lib.sh"
bench_build fasko-gui-gapi-bench cardsim-images jurn-cardsim-ifd cardsim-ctl
program="$build/bin/fasko-gui-gapi-bench"

"$root/scripts/ctest-env" "$program" preview /usr/share/doc/libtasn1-doc/libtasn1.pdf
"$root/scripts/ctest-env" "$program" preview-large

# The seal pictures: PNG files written row by row (a grey picture with a band), never whole in memory.
pictures=$(mktemp -d /tmp/fasko-gui-gapi-bench-pictures.XXXXXX)
python3 - "$pictures" <<'PY'
import struct, sys, zlib
def png(path, side, colour):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    packer = zlib.compressobj(1)
    body = b""
    for y in range(side):
        shade = 40 if side * 3 // 8 <= y < side * 5 // 8 else 200
        body += packer.compress(b"\0" + bytes([shade]) * (side * colour))
    body += packer.flush()
    kind = 2 if colour == 3 else 0
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, kind, 0, 0, 0))
                  + chunk(b"IDAT", body) + chunk(b"IEND", b""))
png(sys.argv[1] + "/huge.png", 20000, 1)
png(sys.argv[1] + "/large.png", 5000, 3)
PY
"$root/scripts/ctest-env" "$program" seal-picture "$pictures/huge.png" refused
"$root/scripts/ctest-env" "$program" seal-picture "$pictures/large.png" taken
rm -rf "$pictures"

bench_card_images "$@"
bench_start fasko-gui-gapi-bench
echo "Identity data and photo (ms): cold (new SDK, empty card-file cache) and warm (median of 5), of the process with the median cold time of 3"
# One mode in fresh processes: "cold warm" medians of three runs.
identity_runs() {
  local mode=$1 image=$2 run
  for run in 1 2 3; do
    bench_exec "$root/scripts/ctest-env" "$program" identity "$mode" "$image" "$images/pki/certs" | awk '{print $3, $5}'
  done | sort -n -k1,1 | sed -n 2p
}
for image in "${cards[@]}"; do
  card=$(basename "$(dirname "$image")")
  read -r sdk_cold sdk_warm < <(identity_runs sdk "$image")
  read -r gapi_cold gapi_warm < <(identity_runs gapi "$image")
  if [ -z "${sdk_warm:-}" ] || [ -z "${gapi_warm:-}" ]; then
    echo "run-gapi.sh: the identity reading of $card failed" >&2
    exit 1
  fi
  awk -v card="$card" -v sc="$sdk_cold" -v sw="$sdk_warm" -v gc="$gapi_cold" -v gw="$gapi_warm" '
    function verdict(met) { return met ? "met" : "missed" } BEGIN {
    printf "  %-10s cold: GAPI %7.1f beside the card %7.1f: %+.1f ms (goal < +50): %s\n", card, gc, sc, gc - sc, verdict(gc - sc < 50)
    printf "  %-10s warm: GAPI %7.1f beside the card %7.1f: %+.1f ms (goal < +50): %s\n", card, gw, sw, gw - sw, verdict(gw - sw < 50)
  }'
done

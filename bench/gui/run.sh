#!/usr/bin/env bash
# Builds the desktop program's start-up benchmark, starts a pcscd bench with the simulated readers
# and a national card in the first one, and runs on Xvfb (Mesa's software renderer): the card's own
# reading of identity data and photo through the SDK, then the program from its start to its first
# frame and to the identity data and photo on screen; each figure beside its goal. Each run has an
# empty home of its own (no card cache, default settings). Stops the bench on every way out.
#
#   bench/gui/run.sh [IMAGE]
set -euo pipefail
# shellcheck source=bench/bench-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-lib.sh"
bench_build fasko-gui-bench cardsim-images cardsim-ctl jurn-cardsim-ifd
bench_card_images "$@"
image=${cards[0]}
[ $# -ge 1 ] || image="$images/cards/chip1-vob/image.json"
bench_start fasko-gui-bench
bench_exec "$build/bin/cardsim-ctl" 0 insert "$image" >/dev/null

run_fresh() {
  local home
  home=$(mktemp -d /tmp/fasko-gui-bench-home.XXXXXX)
  mkdir -m 700 "$home/run"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb \
    bench_exec xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/fasko-gui-bench" "$@"
  rm -rf "$home"
}

echo "card: $image" >&2
cardrun=$(run_fresh card || true)
grep -E '^card_' <<<"$cardrun" || echo "the card's own reading failed: $cardrun"
card=$(awk '/^card_identity_and_photo/ {print $2}' <<<"$cardrun")
gui=$(run_fresh gui || true)
grep -E '^(first_frame|identity_|peak_rss)' <<<"$gui"
shown=$(awk '/^identity_and_photo_shown [0-9]/ {print $2}' <<<"$gui")
[ -n "$shown" ] && [ -n "$card" ] || { echo "no figure for the identity page (see above)"; exit 1; }
awk -v shown="$shown" -v card="$card" 'BEGIN {
  printf "identity and photo shown %.3f s beside the card'"'"'s own %.3f s: %.3f s more (goal < 0.5 s more)\n",
         shown, card, shown - card }'

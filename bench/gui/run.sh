#!/usr/bin/env bash
# Builds the desktop program's start-up benchmark with the identity service plug-in, which the
# program loads as it starts, starts a pcscd bench with the simulated readers and a national card in
# the first one, and runs on Xvfb (Mesa's software renderer): the card's own reading of identity
# data and photo through the SDK, then the program twice, each from its start to its first frame and
# on to the identity data and photo on screen. The first start finds empty QML and shader caches,
# the second the caches the first one filled; both start with an empty
# card-file cache and default settings, in a home of their own. Each figure beside its goal, with
# "met" or "missed":
#   first frame of the second start < 1.0 s after the process started;
#   identity data and photo shown, counted from the process's start as a person waits for them, at
#   most 1.5 s later than the card's own reading takes (the first frame's second and 0.5 s that the
#   program may add to the reading), so that a slower first frame never makes it look better;
#   own memory < 100 MiB: the peak resident memory less the OpenGL driver's libraries (Mesa's
#   driver with LLVM, mapped whole whatever the program draws).
# Stops the bench on every way out.
#
#   bench/gui/run.sh [IMAGE]
set -euo pipefail
# shellcheck source=bench/bench-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-lib.sh"
bench_build fasko-gui-bench jurn-nonfree-plugin cardsim-images cardsim-ctl jurn-cardsim-ifd
bench_card_images "$@"
image=${cards[0]}
[ $# -ge 1 ] || image="$images/cards/chip1-vob/image.json"
bench_start fasko-gui-bench
bench_exec "$build/bin/cardsim-ctl" 0 insert "$image" >/dev/null
homes=$(mktemp -d /tmp/fasko-gui-bench-homes.XXXXXX)
trap '"$cardsim_bench" stop "$benchdir"; rm -rf "$benchdir" "$homes"' EXIT

# run HOME CACHES MODE: the benchmark in a new home, with its caches (QML, Mesa's shaders) in CACHES;
# what it says on its error output goes to HOME.log.
run() {
  local home=$1 caches=$2
  shift 2
  mkdir -p "$home" "$caches"
  mkdir -m 700 "$home/run"
  # The certificates folders of an installation, here with the test PKI that signs the simulated cards.
  for certs in certs certs_test; do
    mkdir -p "$home/.local/share/eidstore/$certs"
    cp "$images/pki/certs/"*.der "$home/.local/share/eidstore/$certs/"
  done
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$caches" XDG_RUNTIME_DIR="$home/run" LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb \
    bench_exec xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/fasko-gui-bench" "$@" 2>"$home.log"
}

# figure NAME OUTPUT: the value of the line NAME, or nothing.
figure() { awk -v name="$1" '$1 == name { print $2 }' <<<"$2"; }

echo "card: $image"
card_output=$(run "$homes/card" "$homes/card-caches" card || true)
card=$(figure card_identity_and_photo "$card_output")
if [ -z "$card" ]; then
  echo "the card's own reading failed: $card_output"
  tail -n 20 "$homes/card.log"
  exit 1
fi
printf "the card's own reading of identity data and photo (with the security object's check): %.3f s\n" "$card"

# report TITLE HOME OUTPUT FIRST_FRAME_GOAL: one start's figures; no first-frame goal for the first start.
report() {
  local title=$1 home=$2 output=$3 frame_goal=$4 frame shown peak driver
  frame=$(figure first_frame "$output")
  shown=$(figure identity_shown "$output")
  peak=$(figure peak_memory "$output")
  driver=$(figure gl_driver_libraries "$output")
  if [ -z "$frame" ] || [ -z "$shown" ] || [ -z "$peak" ] || [ -z "$driver" ]; then
    echo "$title: no figures; the program said:"
    echo "$output"
    tail -n 20 "$home.log"
    return 1
  fi
  awk -v title="$title" -v frame="$frame" -v goal="$frame_goal" -v shown="$shown" -v card="$card" \
    -v peak="$peak" -v driver="$driver" 'function verdict(met) { return met ? "met" : "missed" } BEGIN {
    print title ":"
    if (goal == "")
      printf "  first frame %.3f s after the process started\n", frame
    else
      printf "  first frame %.3f s after the process started (goal < %.1f s): %s\n", frame, goal, verdict(frame < goal)
    printf "  identity data and photo shown %.3f s after the process started, the card'"'"'s own reading %.3f s: %+.3f s (goal <= +1.5 s): %s\n",
           shown, card, shown - card, verdict(shown - card <= 1.5)
    printf "  peak memory %.1f MiB, of it the OpenGL driver'"'"'s libraries %.1f MiB: own %.1f MiB (goal < 100 MiB): %s\n",
           peak, driver, peak - driver, verdict(peak - driver < 100)
  }'
}

first=$(run "$homes/first" "$homes/caches" gui || true)
report "first start (empty QML and shader caches)" "$homes/first" "$first" ""
second=$(run "$homes/second" "$homes/caches" gui || true)
report "second start (QML and shader caches from the first)" "$homes/second" "$second" 1.0

#!/usr/bin/env bash
# Draws the pictures of the visible signature with ImageMagick: the logo (pastel arcs radiating from
# the lower left corner) and the two banners that name the kind of identity document. The JPEG files
# beside this script are its output, committed; run it again only to change the pictures.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fonts=/usr/share/texmf/fonts/opentype/public/tex-gyre
bold=$fonts/texgyreheros-bold.otf
regular=$fonts/texgyreheros-regular.otf
blue='#4e8abe'
jpeg=(-strip -type TrueColor -sampling-factor 2x2 -quality 88)

arcs=()
radius=8
for colour in '#f6c9c9' '#f8e2b8' '#f4f1bb' '#cdebc5' '#c3e0f2' '#d9cdf0' '#f0d0e6'; do
  arcs+=(-stroke "$colour" -draw "circle 0,41 $radius,41")
  radius=$((radius + 7))
done
convert -size 54x42 xc:white -fill none -strokewidth 4 "${arcs[@]}" "${jpeg[@]}" "$here/logo.jpg"

banner() { # abbreviation, first line, second line, output
  convert -size 351x77 xc:white \
    -font "$bold" -pointsize 56 -fill "$blue" -annotate +6+62 "$1" \
    -stroke "$blue" -strokewidth 2 -draw "line 150,12 150,66" -stroke none \
    -font "$regular" -pointsize 18 -fill "#333333" -annotate +162+34 "$2" \
    -font "$bold" -pointsize 17 -fill "#333333" -annotate +162+58 "$3" \
    "${jpeg[@]}" "$4"
}
banner VOB 'Torlanda' 'National Identity Card' "$here/banner-national-card.jpg"
banner KAL 'Torlanda' 'Residence Permit' "$here/banner-residence-permit.jpg"

#!/usr/bin/env bash
# Renders the program icon's PNG sizes from its SVG into gui/common/icons. The PNGs are kept in the repository,
# so a build needs no SVG renderer; run this after changing the SVG (needs rsvg-convert, librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../gui/common/icons"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" quillmere.svg --output "quillmere-$size.png"
done

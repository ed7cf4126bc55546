#!/usr/bin/env bash
# Renders the icon's PNG sizes from ragdoll-brawl.svg (rsvg-convert, Debian's librsvg2-bin).
# Run it after editing the SVG and commit the PNGs with it: the build and the window icon
# use the committed files, so building the game needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256 512; do
    rsvg-convert -w "$size" -h "$size" ragdoll-brawl.svg -o "ragdoll-brawl-$size.png"
done

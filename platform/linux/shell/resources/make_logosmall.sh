#!/usr/bin/env bash
# Draws the status icon: a white arrow pointing back, on a rounded blue square,
# 22 x 22 as system trays show them. Run it again after changing the drawing and
# commit the result; the build only embeds the PNG.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 22x22 xc:none -fill '#2b6cb0' -draw 'roundrectangle 1,1 20,20 5,5' \
  -fill white -draw 'polygon 5,11 11,5 11,9 17,9 17,13 11,13 11,17' \
  -strip PNG32:logosmall.png

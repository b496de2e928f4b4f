#!/usr/bin/env bash
# Draws the application icon for the icon theme: the status icon's drawing (a
# white arrow pointing back on a rounded blue square, make_logosmall.sh) at
# every hicolor size, and as SVG. Run it again after changing the drawing and
# commit the results; the build only installs them.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p icons
# The drawing on a 22-unit grid, scaled to each size.
for size in 16 22 24 32 48 64 128 256; do
  s=$(awk -v n="$size" 'BEGIN { print n / 22 }')
  p() { awk -v s="$s" -v list="$*" 'BEGIN { n = split(list, v, " ");
    for (i = 1; i <= n; i += 2) printf "%s%.2f,%.2f", (i > 1 ? " " : ""), v[i] * s, v[i + 1] * s }'; }
  convert -size "${size}x${size}" xc:none \
    -fill '#2b6cb0' -draw "roundrectangle $(p 1 1 20 20) $(p 5 5)" \
    -fill white -draw "polygon $(p 5 11 11 5 11 9 17 9 17 13 11 13 11 17)" \
    -strip "PNG32:icons/winhop-${size}.png"
done
cat >icons/winhop.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="22" height="22" viewBox="0 0 22 22">
  <rect x="1" y="1" width="19" height="19" rx="5" ry="5" fill="#2b6cb0"/>
  <polygon points="5,11 11,5 11,9 17,9 17,13 11,13 11,17" fill="#ffffff"/>
</svg>
SVG

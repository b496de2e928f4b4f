#!/usr/bin/env bash
# The host-free check must fail on a logic file that includes a host header and
# pass on one that includes only the standard library and the project.
set -u
check=$(dirname "$0")/check_host_free.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{app,window_access,keyboard,overlay}
printf '#include <string>\n#include "window_access/element.h"\n' > "$tree/app/fine.cpp"
"$check" "$tree" >/dev/null || { echo "a clean tree was rejected"; exit 1; }
for header in '<X11/Xlib.h>' '<xcb/xcb.h>' '<QWidget>' '<unistd.h>' '"platform/sim/sim_host.h"'; do
  printf '#include %s\n' "$header" > "$tree/overlay/leaky.h"
  if "$check" "$tree" 2>/dev/null >/dev/null; then echo "missed $header"; exit 1; fi
done
echo "the check catches host headers"

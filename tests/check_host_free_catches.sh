#!/usr/bin/env bash
# The host-free check must fail on a logic file that includes a host header,
# and on a shared Linux host file that includes a display system's header or
# one host's file; and pass on files that include only what they may.
set -u
check=$(dirname "$0")/check_host_free.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{app,window_access,keyboard,overlay} "$tree"/platform/linux/{common,shell}
printf '#include <string>\n#include "window_access/element.h"\n' > "$tree/app/fine.cpp"
printf '#include <QString>\n#include <xkbcommon/xkbcommon.h>\n#include "platform/linux/common/host_log.h"\n' \
  > "$tree/platform/linux/common/fine.cpp"
"$check" "$tree" >/dev/null || { echo "a clean tree was rejected"; exit 1; }
for header in '<X11/Xlib.h>' '<xcb/xcb.h>' '<QWidget>' '<unistd.h>' '"platform/sim/sim_host.h"'; do
  printf '#include %s\n' "$header" > "$tree/overlay/leaky.h"
  if "$check" "$tree" 2>/dev/null >/dev/null; then echo "missed $header in the logic"; exit 1; fi
done
rm "$tree/overlay/leaky.h"
for folder in common shell; do
  for header in '<xcb/xcb.h>' '<X11/Xlib.h>' '<wayland-client.h>' '"platform/linux/x11/x_connection.h"' \
                '"platform/linux/sway/sway_ipc_client.h"' '"platform/linux/wayland/layer_surface.h"'; do
    printf '#include %s\n' "$header" > "$tree/platform/linux/$folder/leaky.cpp"
    if "$check" "$tree" 2>/dev/null >/dev/null; then echo "missed $header in $folder/"; exit 1; fi
  done
  rm "$tree/platform/linux/$folder/leaky.cpp"
done
mkdir -p "$tree/platform/linux/wayland"
printf '#include <wayland-client.h>\n#include <QImage>\n' > "$tree/platform/linux/wayland/fine.cpp"
"$check" "$tree" >/dev/null || { echo "a clean Wayland layer was rejected"; exit 1; }
for header in '<xcb/xcb.h>' '<X11/Xlib.h>' '"platform/linux/x11/x_connection.h"'; do
  printf '#include %s\n' "$header" > "$tree/platform/linux/wayland/leaky.cpp"
  if "$check" "$tree" 2>/dev/null >/dev/null; then echo "missed $header in wayland/"; exit 1; fi
done
echo "the check catches host headers"

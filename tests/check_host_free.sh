#!/usr/bin/env bash
# Fails when a file of the logic (app/, window_access/, keyboard/, overlay/)
# includes an operating-system, X11, xcb, Qt or D-Bus header, or any header
# outside the standard library and the project's own folders; and when a file
# the Linux hosts share (platform/linux/common/, platform/linux/shell/)
# includes xcb, an X11 or Wayland header, or a file of one host's folder.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
status=0
allowed_project='^(app|window_access|keyboard|overlay|text)/'
sources() { find "$@" \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort; }
while IFS= read -r file; do
  while IFS= read -r line; do
    header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
    if [[ $line =~ \" ]]; then
      [[ $header =~ $allowed_project ]] && continue
    elif [[ $header =~ ^[a-z_]+$ ]]; then
      continue  # a standard library header: <map>, <string_view>, ...
    fi
    echo "$file: includes <$header>, which the logic may not use" >&2
    status=1
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(sources app window_access keyboard overlay)
logic=$(sources app window_access keyboard overlay | wc -l)

# What every Linux host shares speaks to no display system of its own.
display_headers='^(xcb/|X11/|wayland-|xkbcommon/xkbcommon-x11)'
host_folders='^platform/linux/(x11|sway|wayland|kwin|gnome)/'
while IFS= read -r file; do
  while IFS= read -r line; do
    header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
    if [[ $header =~ $display_headers || $header =~ $host_folders ]]; then
      echo "$file: includes <$header>, which the shared Linux host may not use" >&2
      status=1
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(sources platform/linux/common platform/linux/shell)
shared=$(sources platform/linux/common platform/linux/shell | wc -l)

# The layer-shell surfaces every wlroots-style compositor host shares speak
# Wayland alone: no X, even through Qt's xcb platform.
while IFS= read -r file; do
  if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](xcb/|X11/|xkbcommon/xkbcommon-x11|QtGui/qpa/|platform/linux/x11/)' "$file" >&2; then
    echo "$file: includes X in the Wayland layer surfaces" >&2
    status=1
  fi
done < <(sources platform/linux/wayland)
[ $status -eq 0 ] && echo "logic is host-free: $logic files checked; the shared Linux host speaks no display system: $shared files checked"
exit $status

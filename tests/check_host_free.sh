#!/usr/bin/env bash
# Fails when a file of the logic (app/, window_access/, keyboard/, overlay/)
# includes an operating-system, X11, xcb, Qt or D-Bus header, or any header
# outside the standard library and the project's own folders.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
status=0
allowed_project='^(app|window_access|keyboard|overlay|text)/'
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
done < <(find app window_access keyboard overlay -name '*.h' -o -name '*.cpp' | sort)
[ $status -eq 0 ] && echo "logic is host-free: $(find app window_access keyboard overlay -name '*.h' -o -name '*.cpp' | wc -l) files checked"
exit $status

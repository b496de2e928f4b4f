#!/usr/bin/env bash
# The program run from inside the companion's preference pane
# (X.prefPane/Contents/Resources/): no icon of its own, not even through the
# show-icon chord, and everything else as usual. $PANE_PROGRAM is copied there.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
source "$here/ui.sh"

shell_desktop_start
desktop_tray
pane=$session_dir/Glidera.prefPane/Contents/Resources
mkdir -p "$pane"
cp "$PANE_PROGRAM" "$pane/"
app=$(basename "$PANE_PROGRAM")

probe_start "$pane/$app"
probe_tell show-icon
m=$(probe_mark)
"$WINHOPCTL" see || fail "winhopctl failed"
wait_until 10 bash -c "tail -n +$((m + 1)) '$probe_out' | grep -q '^overlay shown'" || fail "the channel is closed in the pane"
has_no_tray_icon "$app" || fail "an icon shows from inside the pane"
said "icon shown" && fail "the program holds an icon inside the pane"

# The same program outside a pane (a folder that only looks like one) shows it.
"$WINHOPCTL" quit
wait_until 10 process_ended "$probe_pid" || fail "quit did not end the program"
elsewhere=$session_dir/Glidera.prefPane/Contents/Resources/More
mkdir -p "$elsewhere"
cp "$PANE_PROGRAM" "$elsewhere/"
probe_start "$elsewhere/$app"
wait_until 10 has_tray_icon "$app" || fail "no icon one folder deeper than the pane"
"$WINHOPCTL" quit
echo "PASS"

// The one D-Bus interface between winhop and GNOME Shell, exported by the
// extension under its own bus name. winhop calls the methods; the signals go
// to winhop's unique name alone. Windows are named by Meta's stable sequence
// number, frames are in the stage's logical pixels with a top-left origin,
// modifier states are Clutter's masks and keycodes are xkb's (evdev + 8).
// The overlay's pixels come in a sealed memory file, premultiplied BGRA rows
// of `stride` bytes: a window's frame on a large screen is tens of
// megabytes, more than a bus message should carry.
//
// Start() answers what the extension sees at that moment; every change after
// it comes as a signal, in the order the shell made it.
// SetChords takes a list of accelerators ("<Super><Shift>0x26", by keycode)
// and answers, for each, whether the shell gave it (false: the desktop or
// another program holds it). After one of them is typed, the extension holds
// a modal grab while any modifier of `holdMask` stays down and reports each
// key and modifier change under it; it lets go by itself when they are all
// up, or when winhop says EndModal.
// SetActivations names, for each chord of that list, a window the chord
// activates itself before it tells winhop (0: none), so that the first key
// of a string is as quick as the shell's own shortcut; the Chord signal says
// which window it activated.
var WINHOP_SHELL_XML = `
<node>
  <interface name="com.glidera.Winhop.Shell1">
    <method name="Start">
      <arg type="u" direction="out" name="version"/>
      <arg type="a(uiiiiussb)" direction="out" name="windows"/>
      <arg type="au" direction="out" name="stacking"/>
      <arg type="u" direction="out" name="focus"/>
    </method>
    <method name="SetChords">
      <arg type="as" direction="in" name="accelerators"/>
      <arg type="u" direction="in" name="holdMask"/>
      <arg type="ab" direction="out" name="granted"/>
    </method>
    <method name="SetActivations">
      <arg type="au" direction="in" name="windows"/>
    </method>
    <method name="EndModal"/>
    <method name="Activate">
      <arg type="u" direction="in" name="window"/>
    </method>
    <method name="ShowOverlay">
      <arg type="i" direction="in" name="x"/>
      <arg type="i" direction="in" name="y"/>
      <arg type="i" direction="in" name="width"/>
      <arg type="i" direction="in" name="height"/>
      <arg type="i" direction="in" name="stride"/>
      <arg type="h" direction="in" name="premultipliedBgra"/>
    </method>
    <method name="HideOverlay"/>
    <signal name="Window">
      <arg type="(uiiiiussb)" name="window"/>
    </signal>
    <signal name="WindowGone">
      <arg type="u" name="window"/>
    </signal>
    <signal name="Focus">
      <arg type="u" name="window"/>
    </signal>
    <signal name="Stacking">
      <arg type="au" name="bottomToTop"/>
    </signal>
    <signal name="Chord">
      <arg type="u" name="index"/>
      <arg type="u" name="modifiers"/>
      <arg type="i" name="pointerX"/>
      <arg type="i" name="pointerY"/>
      <arg type="u" name="activated"/>
    </signal>
    <signal name="Key">
      <arg type="u" name="keycode"/>
      <arg type="u" name="modifiers"/>
    </signal>
    <signal name="Modifiers">
      <arg type="u" name="modifiers"/>
    </signal>
    <signal name="Pointer">
      <arg type="i" name="x"/>
      <arg type="i" name="y"/>
    </signal>
    <signal name="ModalEnded"/>
  </interface>
</node>`;

var WINHOP_SHELL_NAME = 'com.glidera.Winhop.Shell';
var WINHOP_SHELL_PATH = '/com/glidera/Winhop/Shell';
var WINHOP_SHELL_INTERFACE = 'com.glidera.Winhop.Shell1';
// The name winhop's GNOME host owns: its owner is the one client answered.
var WINHOP_CLIENT_NAME = 'com.glidera.Winhop.Gnome';
var WINHOP_SHELL_VERSION = 3;

// Only for winhop's tests, installed in a test's own data folder: what the
// shell shows, read back over the session bus. It answers anyone, which is
// why it never ships.
const {Gio, GLib, Meta, Shell} = imports.gi;
const Main = imports.ui.main;

const XML = `
<node>
  <interface name="com.glidera.WinhopProbe">
    <method name="HideOverview"><arg type="b" direction="out"/></method>
    <method name="OverviewShown"><arg type="b" direction="out"/></method>
    <method name="Display"><arg type="s" direction="out"/><arg type="s" direction="out"/></method>
    <method name="Focus"><arg type="u" direction="out"/><arg type="s" direction="out"/></method>
    <method name="Pointer"><arg type="i" direction="out"/><arg type="i" direction="out"/>
      <arg type="u" direction="out"/></method>
    <method name="Pixel"><arg type="i" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/><arg type="u" direction="out"/><arg type="u" direction="out"/></method>
    <method name="Frame"><arg type="s" direction="in"/><arg type="u" direction="out"/>
      <arg type="i" direction="out"/><arg type="i" direction="out"/><arg type="i" direction="out"/>
      <arg type="i" direction="out"/></method>
    <method name="Activate"><arg type="s" direction="in"/><arg type="b" direction="out"/></method>
    <method name="BindActivate"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="u" direction="out"/></method>
    <method name="Move"><arg type="s" direction="in"/><arg type="i" direction="in"/>
      <arg type="i" direction="in"/><arg type="b" direction="out"/></method>
    <signal name="FocusChanged"><arg type="s" name="title"/><arg type="x" name="monotonicUs"/></signal>
  </interface>
</node>`;

function windowTitled(title) {
    return global.get_window_actors().map(a => a.meta_window).find(w => w.get_title() === title);
}

class Probe {
    HideOverview() {
        Main.overview.hide();
        return !Main.overview.visible && !Main.overview.animationInProgress;
    }

    OverviewShown() {
        return Main.overview.visible;
    }

    // Xwayland's display and its authority file, as the shell's clients get them.
    Display() {
        return [GLib.getenv('DISPLAY') || '', GLib.getenv('XAUTHORITY') || ''];
    }

    Focus() {
        const w = global.display.focus_window;
        return w ? [w.get_stable_sequence(), w.get_title() || ''] : [0, ''];
    }

    Pointer() {
        return global.get_pointer();
    }

    PixelAsync([x, y], invocation) {
        const shot = new Shell.Screenshot();
        shot.pick_color(x, y, (_o, result) => {
            try {
                const [, color] = shot.pick_color_finish(result);
                invocation.return_value(new GLib.Variant('(uuu)', [color.red, color.green, color.blue]));
            } catch (e) {
                invocation.return_dbus_error('org.freedesktop.DBus.Error.Failed', String(e));
            }
        });
    }

    Frame(title) {
        const w = windowTitled(title);
        if (!w)
            return [0, 0, 0, 0, 0];
        const r = w.get_frame_rect();
        return [w.get_stable_sequence(), r.x, r.y, r.width, r.height];
    }

    Activate(title) {
        const w = windowTitled(title);
        if (w)
            Main.activateWindow(w, global.get_current_time());
        return !!w;
    }

    // The shell's own shortcut to a window, for the benchmark's floor: an
    // accelerator that activates it from inside the shell. 0 when refused.
    BindActivate(accelerator, title) {
        const action = global.display.grab_accelerator(accelerator, Meta.KeyBindingFlags.NONE);
        if (action === Meta.KeyBindingAction.NONE)
            return 0;
        Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action), Shell.ActionMode.ALL);
        global.display.connect('accelerator-activated', (_d, activated) => {
            const w = activated === action && windowTitled(title);
            if (w)
                Main.activateWindow(w, global.get_current_time());
        });
        return action;
    }

    Move(title, x, y) {
        const w = windowTitled(title);
        if (w)
            w.move_frame(true, x, y);
        return !!w;
    }
}

let exported = null;
let nameId = 0;
let focusId = 0;

function init() {
    return {
        enable() {
            exported = Gio.DBusExportedObject.wrapJSObject(XML, new Probe());
            exported.export(Gio.DBus.session, '/com/glidera/WinhopProbe');
            nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, 'com.glidera.WinhopProbe',
                Gio.BusNameOwnerFlags.NONE, null, null);
            // When the shell's focus moves, on the clock CLOCK_MONOTONIC
            // keeps: the benchmark's "target focused".
            focusId = global.display.connect('notify::focus-window', () => {
                const w = global.display.focus_window;
                exported.emit_signal('FocusChanged', new GLib.Variant('(sx)',
                    [w ? w.get_title() || '' : '', GLib.get_monotonic_time()]));
            });
        },
        disable() {
            global.display.disconnect(focusId);
            Gio.bus_unown_name(nameId);
            exported.unexport();
        },
    };
}

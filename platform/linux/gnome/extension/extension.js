// winhop's extension for GNOME Shell 43 and 44 (legacy imports). The pieces
// take the shell's modules from here, so that a newer shell's ES-module
// entry point is another small file like this one.
const {Gio, GLib, Meta, Shell, St, Clutter, Cogl} = imports.gi;
const Main = imports.ui.main;
const Me = imports.misc.extensionUtils.getCurrentExtension();

class WinhopExtension {
    enable() {
        const parts = {
            iface: Me.imports.interface,
            WindowFeed: Me.imports.windows.WindowFeed,
            ChordKeys: Me.imports.chords.ChordKeys,
            OverlayPixels: Me.imports.overlay.OverlayPixels,
        };
        this._service = new Me.imports.service.WinhopService(
            {Gio, GLib, Meta, Shell, St, Clutter, Cogl, Main}, parts);
        this._service.enable();
    }

    disable() {
        this._service.disable();
        this._service = null;
    }
}

function init() {
    return new WinhopExtension();
}

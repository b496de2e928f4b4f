// The D-Bus side of the extension: it owns its bus name, exports the one
// interface, and answers only winhop: the owner of winhop's name, of the
// shell's own user, checked on every call. Signals go to that unique name
// alone. When winhop goes away, everything it asked for goes with it: no
// chord stays grabbed, no grab stays held, no overlay stays up.
//
// The shell's modules come in `deps` and the pieces in `parts`, so that the
// same files serve an ES-module entry point for newer shells.
var WinhopService = class WinhopService {
    constructor(deps, parts) {
        this._deps = deps;
        this._parts = parts;
        this._client = null;      // winhop's unique name, once trusted
        this._candidate = null;   // its owner while its user is checked
    }

    enable() {
        const {Gio} = this._deps;
        const I = this._parts.iface;
        const send = (name, params) => this._signal(name, params);
        this._windows = new this._parts.WindowFeed(this._deps, send);
        this._chords = new this._parts.ChordKeys(this._deps, send, id => this._activate(id));
        this._overlay = new this._parts.OverlayPixels(this._deps);
        this._windows.enable();
        this._chords.enable();
        this._exported = Gio.DBusExportedObject.wrapJSObject(I.WINHOP_SHELL_XML, this._methods());
        this._exported.export(Gio.DBus.session, I.WINHOP_SHELL_PATH);
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, I.WINHOP_SHELL_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
        this._watchId = Gio.bus_watch_name_on_connection(Gio.DBus.session, I.WINHOP_CLIENT_NAME,
            Gio.BusNameWatcherFlags.NONE, (_c, _n, owner) => this._clientAppeared(owner),
            () => this._clientGone());
    }

    disable() {
        const {Gio} = this._deps;
        Gio.bus_unwatch_name(this._watchId);
        Gio.bus_unown_name(this._nameId);
        this._exported.unexport();
        this._clientGone();
        this._chords.disable();
        this._windows.disable();
        this._overlay.destroy();
    }

    // The bytes of the memory file passed as the call's `index`th descriptor.
    _readPixels(invocation, index, size) {
        const {Gio} = this._deps;
        const fds = invocation.get_message().get_unix_fd_list();
        if (!fds || index < 0 || index >= fds.get_length())
            throw new Error('the overlay came without its pixels');
        const stream = new Gio.UnixInputStream({fd: fds.get(index), close_fd: true});
        try {
            const bytes = stream.read_bytes(size, null);
            if (bytes.get_size() !== size)
                throw new Error(`the overlay's pixels are ${bytes.get_size()} bytes, not ${size}`);
            return bytes;
        } finally {
            stream.close(null);
        }
    }

    _activate(id) {
        const window = this._windows.windowById(id);
        if (window)
            this._deps.Main.activateWindow(window, global.get_current_time());
        return !!window;
    }

    _clientAppeared(owner) {
        this._clientGone();
        this._candidate = owner;
        const {Gio, GLib} = this._deps;
        Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus',
            'org.freedesktop.DBus', 'GetConnectionUnixUser', new GLib.Variant('(s)', [owner]),
            new GLib.VariantType('(u)'), Gio.DBusCallFlags.NONE, -1, null, (connection, result) => {
                try {
                    const [uid] = connection.call_finish(result).deepUnpack();
                    if (this._candidate === owner && uid === new Gio.Credentials().get_unix_user())
                        this._client = owner;
                } catch (e) {
                    logError(e, 'winhop: cannot tell whose the client is');
                }
            });
    }

    _clientGone() {
        this._client = null;
        this._candidate = null;
        this._chords.clear();
        this._overlay.hide();
    }

    _signal(name, params) {
        if (!this._client)
            return;
        const I = this._parts.iface;
        try {
            this._deps.Gio.DBus.session.emit_signal(this._client, I.WINHOP_SHELL_PATH,
                I.WINHOP_SHELL_INTERFACE, name, params);
        } catch (e) {
            logError(e, `winhop: cannot send ${name}`);
        }
    }

    // Each method: refused unless winhop calls it; a fault is answered as an
    // error, never left to the shell.
    _methods() {
        const {Gio, GLib} = this._deps;
        const guard = (body, signature) => (params, invocation) => {
            if (!this._client || invocation.get_sender() !== this._client) {
                invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
                    'only winhop may call this');
                return;
            }
            try {
                const out = body(...params);
                invocation.return_value(signature ? new GLib.Variant(signature, out) : null);
            } catch (e) {
                invocation.return_dbus_error('org.freedesktop.DBus.Error.Failed', String(e));
            }
        };
        return {
            StartAsync: guard(() => {
                this._chords.clear();
                this._overlay.hide();
                return [this._parts.iface.WINHOP_SHELL_VERSION, ...this._windows.snapshot()];
            }, '(ua(uiiiiussb)auu)'),
            SetChordsAsync: guard((accelerators, holdMask) =>
                [this._chords.set(accelerators, holdMask)], '(ab)'),
            EndModalAsync: guard(() => this._chords.endModal()),
            SetActivationsAsync: guard(windows => this._chords.setActivations(windows)),
            ActivateAsync: guard(id => {
                this._activate(id);
            }),
            ShowOverlayAsync: (params, invocation) => guard((x, y, width, height, stride, index) =>
                this._overlay.show(x, y, width, height, stride,
                    this._readPixels(invocation, index, stride * height)))(params, invocation),
            HideOverlayAsync: guard(() => this._overlay.hide()),
        };
    }
};

// The windows as winhop mirrors them: each one's frame, owner, title and
// whether it shows now, the stacking and the focus, pushed as they change.
// Nothing here decides anything; it reports what Meta says.
var WindowFeed = class WindowFeed {
    // `deps` carries the shell's modules (Meta); `send(name, variant)` sends
    // one signal to winhop.
    constructor(deps, send) {
        this._deps = deps;
        this._send = send;
        this._tracked = new Map();  // MetaWindow -> its signal ids
        this._displayIds = [];
        this._workspaceId = 0;
    }

    enable() {
        const display = global.display;
        this._displayIds = [
            display.connect('window-created', (_d, window) => this._track(window, true)),
            display.connect('notify::focus-window', () => this._sendFocus()),
            display.connect('restacked', () => this._sendStacking()),
        ];
        this._workspaceId = global.workspace_manager.connect('active-workspace-changed',
            () => this._tracked.forEach((_ids, window) => this._sendWindow(window)));
        for (const actor of global.get_window_actors())
            this._track(actor.meta_window, false);
    }

    disable() {
        for (const id of this._displayIds)
            global.display.disconnect(id);
        this._displayIds = [];
        if (this._workspaceId)
            global.workspace_manager.disconnect(this._workspaceId);
        this._workspaceId = 0;
        this._tracked.forEach((ids, window) => ids.forEach(id => window.disconnect(id)));
        this._tracked.clear();
    }

    // What Start() answers: every window, the stacking and the focus.
    snapshot() {
        const windows = [...this._tracked.keys()].map(w => this._describe(w));
        return [windows, this._stacking(), this._focusId()];
    }

    windowById(id) {
        for (const window of this._tracked.keys()) {
            if (window.get_stable_sequence() === id)
                return window;
        }
        return null;
    }

    _wanted(window) {
        const T = this._deps.Meta.WindowType;
        return !window.is_override_redirect() &&
            [T.NORMAL, T.DIALOG, T.MODAL_DIALOG, T.UTILITY].includes(window.get_window_type());
    }

    _track(window, announce) {
        if (this._tracked.has(window) || !this._wanted(window))
            return;
        const changed = () => this._sendWindow(window);
        const ids = [
            window.connect('position-changed', changed),
            window.connect('size-changed', changed),
            window.connect('notify::title', changed),
            window.connect('notify::wm-class', changed),
            window.connect('notify::minimized', changed),
            window.connect('workspace-changed', changed),
            window.connect('unmanaged', () => this._untrack(window)),
        ];
        this._tracked.set(window, ids);
        if (announce) {
            this._sendWindow(window);
            this._sendStacking();
        }
    }

    _untrack(window) {
        const ids = this._tracked.get(window);
        if (!ids)
            return;
        ids.forEach(id => window.disconnect(id));
        this._tracked.delete(window);
        this._send('WindowGone', new this._deps.GLib.Variant('(u)', [window.get_stable_sequence()]));
    }

    _describe(window) {
        const frame = window.get_frame_rect();
        const workspace = global.workspace_manager.get_active_workspace();
        const shown = !window.minimized &&
            (window.is_on_all_workspaces() || window.located_on_workspace(workspace));
        return [window.get_stable_sequence(), frame.x, frame.y, frame.width, frame.height,
            Math.max(0, window.get_pid()), window.get_wm_class() || '', window.get_title() || '',
            shown];
    }

    _sendWindow(window) {
        if (this._tracked.has(window))
            this._send('Window', new this._deps.GLib.Variant('((uiiiiussb))', [this._describe(window)]));
    }

    _stacking() {
        const windows = global.display.sort_windows_by_stacking([...this._tracked.keys()]);
        return windows.map(w => w.get_stable_sequence());
    }

    _sendStacking() {
        this._send('Stacking', new this._deps.GLib.Variant('(au)', [this._stacking()]));
    }

    _focusId() {
        const focus = global.display.focus_window;
        return focus && this._tracked.has(focus) ? focus.get_stable_sequence() : 0;
    }

    _sendFocus() {
        this._send('Focus', new this._deps.GLib.Variant('(u)', [this._focusId()]));
    }
};

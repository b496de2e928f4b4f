// winhop's chords and the keys that follow them. The shell gives a chord
// unless it or another program holds it (grab_accelerator answers 0). Once a
// chord is typed, a modal grab (as the window switcher takes) brings every
// later key to us until the held modifiers are all up: the focused
// application gets none of them, and its focus comes back when the grab ends.
var ChordKeys = class ChordKeys {
    // `send(name, variant)` sends one signal to winhop; `activate(id)`
    // activates a window, answering whether there was one.
    constructor(deps, send, activate) {
        this._deps = deps;
        this._send = send;
        this._activate = activate;
        this._activations = [];  // by index in winhop's list: a window or 0
        this._actions = new Map();  // action -> [index in winhop's list, keycode]
        this._holdMask = 0;
        this._activatedId = 0;
        this._grab = null;
        this._catcher = null;
        this._modifiers = 0;
        this._down = new Set();  // keycodes held under the grab
        this._count = 0;
    }

    enable() {
        this._activatedId = global.display.connect('accelerator-activated',
            (_display, action) => this._activated(action));
    }

    disable() {
        this.clear();
        if (this._activatedId)
            global.display.disconnect(this._activatedId);
        this._activatedId = 0;
    }

    // Replaces every chord of ours; for each, whether the shell gave it.
    set(accelerators, holdMask) {
        this._ungrabAll();
        this._activations = [];
        this._holdMask = holdMask;
        const {Meta, Shell, Main} = this._deps;
        this._count = accelerators.length;
        return accelerators.map((accelerator, index) => {
            const action = global.display.grab_accelerator(accelerator, Meta.KeyBindingFlags.NONE);
            if (action === Meta.KeyBindingAction.NONE)
                return false;
            // "<Super>0x26": the keycode, so that the chord's own key held
            // under the grab is not told again as it repeats.
            const keycode = /0x([0-9a-fA-F]+)$/.exec(accelerator);
            this._actions.set(action, [index, keycode ? parseInt(keycode[1], 16) : 0]);
            // Not under a modal grab (ours included): the keys typed there
            // go to the grab's holder.
            Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action),
                Shell.ActionMode.NORMAL | Shell.ActionMode.OVERVIEW);
            return true;
        });
    }

    // For each chord of the list last set, the window it activates (0: none).
    setActivations(windows) {
        if (windows.length !== this._count)
            throw new Error(`${windows.length} activations for ${this._count} chords`);
        this._activations = windows;
    }

    // Every chord given back and the grab ended: winhop is gone or starts anew.
    clear() {
        this.endModal();
        this._ungrabAll();
    }

    _ungrabAll() {
        const {Meta, Shell, Main} = this._deps;
        for (const action of this._actions.keys()) {
            global.display.ungrab_accelerator(action);
            Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action),
                Shell.ActionMode.NONE);
        }
        this._actions.clear();
        this._activations = [];
        this._count = 0;
    }

    _activated(action) {
        const chord = this._actions.get(action);
        if (chord === undefined)
            return;  // someone else's accelerator
        const [index, keycode] = chord;
        // The state the key came with: the pointer's may not know yet of a
        // modifier another device holds.
        const [x, y, pointerModifiers] = global.get_pointer();
        const event = this._deps.Clutter.get_current_event();
        const modifiers = event ? event.get_state() : pointerModifiers;
        this._modifiers = modifiers;
        const window = this._activations[index] || 0;
        const activated = window && this._activate(window) ? window : 0;
        this._send('Chord', new this._deps.GLib.Variant('(uuiiu)', [index, modifiers, x, y, activated]));
        if ((modifiers & this._holdMask) !== 0)
            this._beginModal();
        if (this._grab)
            this._down.add(keycode);
    }

    _beginModal() {
        if (this._grab)
            return;
        const {St, Clutter, Shell, Main} = this._deps;
        this._catcher = new St.Widget({reactive: true, can_focus: true, width: 1, height: 1,
            opacity: 0});
        Main.layoutManager.uiGroup.add_child(this._catcher);
        const grab = Main.pushModal(this._catcher, {actionMode: Shell.ActionMode.POPUP});
        // A grab the shell could not take (another modal dialog is up) ends
        // at once: the keys then go where they would have gone.
        if (!(grab.get_seat_state() & Clutter.GrabState.KEYBOARD)) {
            Main.popModal(grab);
            this._dropCatcher();
            this._send('ModalEnded', null);
            return;
        }
        this._grab = grab;
        this._down.clear();
        this._catcher.grab_key_focus();
        this._catcher.connect('captured-event', (_actor, event) => this._event(event));
    }

    endModal() {
        if (!this._grab)
            return;
        const grab = this._grab;
        this._grab = null;
        this._deps.Main.popModal(grab);
        this._dropCatcher();
        this._send('ModalEnded', null);
    }

    _dropCatcher() {
        if (this._catcher)
            this._catcher.destroy();
        this._catcher = null;
    }

    _modifierOf(keyval) {
        const {Clutter} = this._deps;
        const T = Clutter.ModifierType;
        switch (keyval) {
        case Clutter.KEY_Shift_L: case Clutter.KEY_Shift_R: return T.SHIFT_MASK;
        case Clutter.KEY_Control_L: case Clutter.KEY_Control_R: return T.CONTROL_MASK;
        case Clutter.KEY_Alt_L: case Clutter.KEY_Alt_R: case Clutter.KEY_Meta_L:
        case Clutter.KEY_Meta_R: return T.MOD1_MASK;
        case Clutter.KEY_Super_L: case Clutter.KEY_Super_R: case Clutter.KEY_Hyper_L:
        case Clutter.KEY_Hyper_R: return T.SUPER_MASK | T.MOD4_MASK;
        default: return 0;
        }
    }

    _event(event) {
        const {Clutter} = this._deps;
        const type = event.type();
        if (type === Clutter.EventType.MOTION) {
            const [x, y] = event.get_coords();
            this._send('Pointer', new this._deps.GLib.Variant('(ii)', [Math.round(x), Math.round(y)]));
            return Clutter.EVENT_STOP;
        }
        if (type !== Clutter.EventType.KEY_PRESS && type !== Clutter.EventType.KEY_RELEASE)
            return Clutter.EVENT_PROPAGATE;
        const bit = this._modifierOf(event.get_key_symbol());
        if (bit) {
            // The event's state is the one before this key: the change is ours.
            const before = event.get_state();
            const now = type === Clutter.EventType.KEY_PRESS ? (before | bit) : (before & ~bit);
            this._modifiers = now;
            this._send('Modifiers', new this._deps.GLib.Variant('(u)', [now]));
            if ((now & this._holdMask) === 0)
                this.endModal();
        } else if (type === Clutter.EventType.KEY_RELEASE) {
            this._down.delete(event.get_key_code());
        } else if (!this._down.has(event.get_key_code())) {
            // A key held down repeats: winhop hears of it once.
            this._down.add(event.get_key_code());
            this._send('Key', new this._deps.GLib.Variant('(uu)', [event.get_key_code(),
                event.get_state()]));
        }
        return Clutter.EVENT_STOP;
    }
};

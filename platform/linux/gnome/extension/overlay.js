// winhop's overlay: pixels winhop painted, placed where it says, above every
// window, never taking a click or a key.
var OverlayPixels = class OverlayPixels {
    constructor(deps) {
        this._deps = deps;
        this._actor = null;
    }

    show(x, y, width, height, stride, bytes) {
        const {St, Cogl, Main} = this._deps;
        if (width <= 0 || height <= 0 || stride < width * 4 || bytes.get_size() < stride * height)
            throw new Error('the overlay image does not fit its size');
        if (!this._actor) {
            this._actor = new St.Widget({reactive: false, can_focus: false});
            Main.layoutManager.uiGroup.add_child(this._actor);
        }
        const content = St.ImageContent.new_with_preferred_size(width, height);
        content.set_bytes(bytes, Cogl.PixelFormat.BGRA_8888_PRE, width, height, stride);
        this._actor.set_content(content);
        this._actor.set_position(x, y);
        this._actor.set_size(width, height);
        Main.layoutManager.uiGroup.set_child_above_sibling(this._actor, null);
        this._actor.show();
    }

    hide() {
        if (this._actor)
            this._actor.hide();
    }

    destroy() {
        if (this._actor)
            this._actor.destroy();
        this._actor = null;
    }
};

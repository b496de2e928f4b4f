// winhop's feed inside KWin: it tells winhop of every window and of the
// active one, and holds no logic. It never waits on winhop: a call without
// a callback is sent and forgotten, so nothing here keeps KWin waiting.
// Only the owner of the name below hears it; winhop checks that the calls
// come from KWin. `kwin` (the flavour file before this one) names what this
// KWin calls things.
var feed = {
    service: "com.glidera.Winhop.KWin",
    path: "/com/glidera/Winhop/KWin",
    iface: "com.glidera.Winhop.KWinFeed"
};

function describe(window) {
    var frame = window.frameGeometry;
    return JSON.stringify({
        id: String(window.internalId),
        pid: window.pid,
        resourceClass: String(window.resourceClass),
        caption: String(window.caption),
        x: frame.x, y: frame.y, width: frame.width, height: frame.height,
        stacking: window.stackingOrder,
        normal: Boolean(window.normalWindow),
        dialog: Boolean(window.dialog),
        minimized: Boolean(window.minimized)
    });
}

function tell(method, text) {
    callDBus(feed.service, feed.path, feed.iface, method, text);
}

function follow(window) {
    var changes = kwin.changes(window);
    for (var i = 0; i < changes.length; ++i) {
        if (changes[i]) changes[i].connect(function () { tell("Window", describe(window)); });
    }
    tell("Window", describe(window));
}

kwin.onAdded(follow);
kwin.onRemoved(function (window) { tell("Removed", String(window.internalId)); });
kwin.onActivated(function (window) { tell("Activated", window ? String(window.internalId) : ""); });
var windows = kwin.windows();
for (var i = 0; i < windows.length; ++i) follow(windows[i]);
var active = kwin.active();
tell("Activated", active ? String(active.internalId) : "");
tell("Loaded", "");

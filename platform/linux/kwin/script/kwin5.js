// How KWin 5 (Plasma 5.27) names what the feed below needs. A KWin of
// Plasma 6 names the same things windowList, windowAdded, windowRemoved and
// windowActivated: its flavour is another small file like this one.
var kwin = {
    windows: function () { return workspace.clientList(); },
    onAdded: function (handler) { workspace.clientAdded.connect(handler); },
    onRemoved: function (handler) { workspace.clientRemoved.connect(handler); },
    onActivated: function (handler) { workspace.clientActivated.connect(handler); },
    active: function () { return workspace.activeClient; },
    // The signals after which a window reads differently.
    changes: function (window) {
        return [window.frameGeometryChanged, window.captionChanged, window.stackingOrderChanged,
                window.clientMinimized, window.clientUnminimized];
    }
};

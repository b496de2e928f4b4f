/*
 * Passes sway's events on to the mirror and, when the mirror still needs more, asks for the whole
 * tree. Requests go through refresh(), and the callback of each reply clears the way for the next.
 */
#include "platform/linux/sway/sway_desktop_feed.h"

#include "platform/linux/sway/sway_ipc_codec.h"
#include "platform/linux/sway/sway_tree.h"

namespace winhop::linux_host {

void SwayDesktopFeed::apply(const SwayWindowEvent& event) {
    mirror_.apply(event);
    // What the event left unsaid (a new window's workspace, a move) the tree tells.
    if (mirror_.needsRefresh()) refresh();
}

void SwayDesktopFeed::apply(const SwayWorkspaceEvent& event) {
    mirror_.apply(event);
    if (mirror_.needsRefresh()) refresh();
}

void SwayDesktopFeed::refresh() {
    if (asking_) {
        // However many calls come while a tree is awaited, they end in one further ask.
        askAgain_ = true;
        return;
    }
    ask();
}

void SwayDesktopFeed::restarted() {
    mirror_.restart();
    refresh();
}

void SwayDesktopFeed::ask() {
    asking_ = true;
    events_.send(sway_ipc::GetTree, {}, [this](const SwayIpcReply& reply) {
        // Cleared for a failed reply too, or every later refresh() would only set askAgain_.
        asking_ = false;
        if (reply.ok) {
            std::string error;
            if (const auto tree = parseSwayTree(reply.payload, &error)) {
                mirror_.refresh(*tree);
                ++loads_;
            } else if (!toldBadTree_) {
                toldBadTree_ = true;
                log_.warn("sway's window tree cannot be read (" + error + "); winhop keeps what it knew");
            }
        }
        if (askAgain_) {
            askAgain_ = false;
            ask();
        }
    });
}

}  // namespace winhop::linux_host

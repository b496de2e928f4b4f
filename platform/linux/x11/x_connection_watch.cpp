#include "platform/linux/x11/x_connection_watch.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#ifdef WINHOP_HAVE_GLIB
#include <glib.h>
#endif

namespace winhop::linux_host {

#ifdef WINHOP_HAVE_GLIB
namespace {

// Ahead of Qt's sources, which run at the default priority. A source ready at
// every turn would keep them from ever running: after a run of turns served
// one after the other, one turn is left to them.
constexpr int kPriority = G_PRIORITY_DEFAULT - 10;
constexpr int kTurnsInARow = 8;

}  // namespace

// A glib source: the GSource glib knows first, then what it watches for us.
struct XConnectionWatch::Source {
    GSource base;
    GPollFD fd;
    XConnectionWatch* owner;
    int inARow;
    bool stopped;

    static gboolean prepare(GSource*, gint* timeout) {
        *timeout = -1;
        return FALSE;
    }
    static gboolean check(GSource* base) {
        auto* s = reinterpret_cast<Source*>(base);
        if (s->stopped || !(s->fd.revents & (G_IO_IN | G_IO_HUP | G_IO_ERR)) || ++s->inARow > kTurnsInARow) {
            s->inARow = 0;
            return FALSE;
        }
        return TRUE;
    }
    static gboolean dispatch(GSource* base, GSourceFunc, gpointer) {
        auto* s = reinterpret_cast<Source*>(base);
        if (!s->stopped) s->owner->serve_();
        return G_SOURCE_CONTINUE;
    }
};

namespace {
GSourceFuncs sourceFunctions = {XConnectionWatch::Source::prepare, XConnectionWatch::Source::check,
                                XConnectionWatch::Source::dispatch, nullptr, nullptr, nullptr};
}  // namespace
#endif

XConnectionWatch::XConnectionWatch(int fileDescriptor, std::function<void()> serve)
    : serve_(std::move(serve)) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return;
#ifdef WINHOP_HAVE_GLIB
    // Qt's glib dispatcher runs glib's default context on the main thread.
    if (dispatcher->inherits("QEventDispatcherGlib")) {
        source_ = reinterpret_cast<Source*>(g_source_new(&sourceFunctions, sizeof(Source)));
        source_->fd = {fileDescriptor, static_cast<gushort>(G_IO_IN | G_IO_HUP | G_IO_ERR), 0};
        source_->owner = this;
        source_->inARow = 0;
        source_->stopped = false;
        g_source_add_poll(&source_->base, &source_->fd);
        g_source_set_priority(&source_->base, kPriority);
        // Not served again from a loop that `serve` itself runs (a modal
        // alert): glib's default, as the drain would only turn it away, at
        // every turn of that loop.
        g_source_attach(&source_->base, g_main_context_default());
        return;
    }
#endif
    notifier_ = std::make_unique<QSocketNotifier>(fileDescriptor, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { serve_(); });
}

XConnectionWatch::~XConnectionWatch() {
#ifdef WINHOP_HAVE_GLIB
    if (source_) {
        g_source_destroy(&source_->base);
        g_source_unref(&source_->base);
    }
#endif
}

void XConnectionWatch::stop() {
#ifdef WINHOP_HAVE_GLIB
    if (source_ && !source_->stopped) {
        source_->stopped = true;
        g_source_remove_poll(&source_->base, &source_->fd);
    }
#endif
    if (notifier_) notifier_->setEnabled(false);
}

}  // namespace winhop::linux_host

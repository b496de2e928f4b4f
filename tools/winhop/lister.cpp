/*
 * Looks up the title and application of bound windows, either as rows for all bindings or as one
 * phrase for a single window. Both paths go through describeElement and share one process table.
 */
#include "tools/winhop/lister.h"

#include "platform/linux/window_description.h"
#include "text/utf.h"

namespace winhop::cli {

linux_host::binding_list::Rows Lister::rows() {
    linux_host::binding_list::Rows rows;
    for (const auto& [keys, element] : state_.keyWindows.entries()) {
        const auto d = linux_host::describeElement(mirror_, accessibility_, processes_, element);
        rows.push_back({QString::fromStdU16String(keys), QString::fromStdString(d.title),
                        QString::fromStdString(d.application)});
    }
    return rows;
}

std::string Lister::describe(const Element& element) {
    const auto d = linux_host::describeElement(mirror_, accessibility_, processes_, element);
    // An element with neither title nor application is taken to be a closed window.
    if (d.title.empty() && d.application.empty()) return "a window that is gone";
    if (d.title.empty()) return "a window of " + d.application;
    return "\"" + d.title + "\"" + (d.application.empty() ? "" : " (" + d.application + ")");
}

}  // namespace winhop::cli

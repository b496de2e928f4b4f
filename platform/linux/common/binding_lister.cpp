/*
 * Puts bindings and windows into words for display: rows() lists all bindings, describe() names
 * one element. Both look titles up afresh through describeElement(), so the text reflects the
 * moment of asking.
 */
#include "platform/linux/common/binding_lister.h"

#include "platform/linux/common/window_description.h"

namespace winhop::linux_host {

binding_list::Rows BindingLister::rows() {
    binding_list::Rows rows;
    for (const auto& [keys, element] : state_.keyWindows.entries()) {
        const auto d = describeElement(accessibility_, processes_, element);
        rows.push_back({QString::fromStdU16String(keys), QString::fromStdString(d.title),
                        QString::fromStdString(d.application)});
    }
    return rows;
}

std::string BindingLister::describe(const Element& element) {
    const auto d = describeElement(accessibility_, processes_, element);
    const bool tab = WindowAccessibility::namesTab(element);
    // With neither title nor application the element counts as gone. With only an application
    // known, the result reads like "a tab of Firefox".
    if (d.title.empty() && d.application.empty()) return tab ? "a tab that is gone" : "a window that is gone";
    if (d.title.empty()) return (tab ? "a tab of " : "a window of ") + d.application;
    return std::string(tab ? "a tab in " : "") + "\"" + d.title + "\"" +
           (d.application.empty() ? "" : " (" + d.application + ")");
}

}  // namespace winhop::linux_host

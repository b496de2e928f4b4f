#include "platform/linux/shell/desktop_alert_texts.h"

#include <array>
#include <utility>

namespace winhop::linux_host {

namespace {

using Renaming = std::pair<std::u16string_view, std::u16string_view>;

constexpr std::array<Renaming, 2> kRenamings{{
    {u"fn + ctrl + alt + cmd", u"Super + Ctrl + Alt"},
    {u"on the menu bar", u"in the panel's tray"},
}};

}  // namespace

std::u16string desktopAlertText(std::u16string text) {
    for (const auto& [mac, desktop] : kRenamings) {
        for (auto at = text.find(mac); at != std::u16string::npos; at = text.find(mac, at + desktop.size()))
            text.replace(at, mac.size(), desktop);
    }
    return text;
}

}  // namespace winhop::linux_host

#pragma once

#include "app/toolkit.h"

namespace winhop::linux_host {

// Opens links in the person's default browser (the desktop's URL handler,
// xdg-open on most).
class DesktopWorkspace : public Workspace {
public:
    void openURL(std::u16string_view url) override;
};

}  // namespace winhop::linux_host

#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace winhop {

// A desktop-wide notification. The host keeps only the text entries of the
// user info; an entry of any other kind arrives as if it were missing.
struct Notification {
    std::u16string name;
    std::optional<std::u16string> object;
    std::optional<std::map<std::u16string, std::u16string>> userInfo;
};

class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;
    using Observer = std::function<void(const Notification&)>;
    // From now on, every notification with this name and this object is handed
    // to the observer on the main loop; others are not delivered.
    virtual void addObserver(const std::u16string& name, const std::u16string& object,
                             Observer observer) = 0;
};

}  // namespace winhop

#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "app/toolkit.h"

namespace winhop::linux_host {

// The application object over the Qt loop, and the screen, whose size the
// host's `rootSize` reads (the X root window's, or the outputs' a compositor
// tells of).
class QtApplication : public Application, public Screens {
public:
    explicit QtApplication(std::function<std::pair<double, double>()> rootSize)
        : rootSize_(std::move(rootSize)) {}

    void activateIgnoringOtherApps() override {}
    // Ends the Qt loop, or keeps it from being entered when it has not run yet.
    void terminate() override;
    bool terminated() const override { return terminated_; }
    // The running executable (/proc/self/exe).
    std::u16string mainBundlePath() override;
    // One of the images built into the program, as the status bar shows it.
    ToolkitHandle imageForResource(std::u16string_view name, std::u16string_view type) override;

    ScreenRect mainScreenFrame() override;

private:
    std::function<std::pair<double, double>()> rootSize_;
    bool terminated_ = false;
};

}  // namespace winhop::linux_host

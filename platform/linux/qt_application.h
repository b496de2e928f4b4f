#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <QImage>

#include "app/toolkit.h"

namespace winhop::linux_host {

// An image the toolkit loaded, as the shell's status icon takes it.
class QtImage : public ToolkitObject {
public:
    explicit QtImage(QImage loaded) : image(std::move(loaded)) {}
    QImage image;
};

// The application object over the Qt loop, and the screen (the X root
// window, whose size `rootSize` reads).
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
    // resources/NAME.TYPE beside the executable, else a drawn stand-in for
    // the status icon.
    ToolkitHandle imageForResource(std::u16string_view name, std::u16string_view type) override;

    ScreenRect mainScreenFrame() override;

private:
    std::function<std::pair<double, double>()> rootSize_;
    bool terminated_ = false;
};

}  // namespace winhop::linux_host

#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shared_state.h"
#include "platform/sim/sim_host.h"

namespace winhop::test {

// A fresh simulated desktop and shared state for each test.
class SimFixture : public ::testing::Test {
protected:
    sim::SimHost host;
    Services services = host.services();
    SharedState state;
    Context c{services, state};

    // What start-up gives the parts under test.
    void createSharedElements() {
        state.systemWideElement = host.accessibility.createSystemWide();
        state.replaceSound = host.toolkit.soundNamed(u"Funk");
    }
    Element handle(const std::string& id) { return host.desktop.handleFor(id); }
    std::string idOf(const Element& e) {
        const sim::SimElement* found = host.desktop.elementOf(e);
        return found ? found->id : "none";
    }
    std::vector<std::string> effects() { return host.log.take(); }

    // "A=T1 B=S1", in key order.
    std::string bindings() {
        std::string out;
        for (const auto& [key, element] : state.keyWindows.entries()) {
            if (!out.empty()) out += " ";
            out += std::string(key.begin(), key.end()) + "=" + idOf(element);
        }
        return out;
    }

    // Terminal with T1 and T2, Safari with S1; T1 focused.
    void twoApplications() {
        host.desktop.addApp("Terminal");
        host.desktop.addWindow("T1", "Terminal", {0, 0, 800, 600});
        host.desktop.addWindow("T2", "Terminal", {50, 50, 800, 600});
        host.desktop.addApp("Safari");
        host.desktop.addWindow("S1", "Safari", {100, 100, 900, 700});
        host.desktop.focusWindow("T1");
    }
};

using Lines = std::vector<std::string>;

}  // namespace winhop::test

// A Tab-key order over a set of edit boxes: Tab in one of them activates the next one that is
// visible and enabled, after the last comes the first. A box the player clicks becomes the
// current one. Graphics thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "gui/CeguiAdapter.h"

class TabNavigation {
public:
    TabNavigation() = default;
    ~TabNavigation();
    TabNavigation(const TabNavigation&) = delete;
    TabNavigation& operator=(const TabNavigation&) = delete;

    /// Appends the window named `name` (nothing when none exists): its Tab key and activation
    /// are followed; the first window added is activated; the current entry returns to the first.
    void add(const std::string& name);

    std::vector<std::string> names;  ///< window names in Tab order
    std::size_t current = 0;         ///< index of the current entry

private:
    bool onActivated(const CEGUI::EventArgs& args);
    bool onCharacter(const CEGUI::EventArgs& args);

    std::vector<cegui07::EventConnection> connections_;
};

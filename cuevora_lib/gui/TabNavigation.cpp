/*
 * Moves the active window through a list of CEGUI windows, in the order they were added, when Tab
 * is typed. Activation events keep the current index in step when a window becomes active by other
 * means, and the Tab handler starts its search there. A window must exist when its name is added,
 * or the name is ignored.
 */
#include "gui/TabNavigation.h"

#include <CEGUI/Window.h>

namespace {

constexpr unsigned TAB = 9;

bool isActive(const std::string& name) {
    const CEGUI::Window* window = cegui07::getWindow(name);
    return window && window->isActive();
}

}  // namespace

TabNavigation::~TabNavigation() {
    // The handlers capture this, so none may stay subscribed after destruction.
    for (auto& connection : connections_) connection.disconnect();
}

void TabNavigation::add(const std::string& name) {
    CEGUI::Window* window = cegui07::getWindow(name);
    if (!window) return;
    connections_.push_back(cegui07::subscribeEvent(window, cegui07::EventCharacterKey,
                                                   [this](const CEGUI::EventArgs& a) { return onCharacter(a); }));
    connections_.push_back(cegui07::subscribeEvent(window, cegui07::EventActivated,
                                                   [this](const CEGUI::EventArgs& a) { return onActivated(a); }));
    if (names.empty()) window->activate();
    names.push_back(name);
    current = 0;
}

bool TabNavigation::onActivated(const CEGUI::EventArgs& args) {
    const CEGUI::Window* window = cegui07::eventWindow(args);
    if (names.empty() || !window) return true;
    const std::string name = window->getName().c_str();
    if (names[current] == name) return true;
    // A name not in the list leaves the index at 0.
    current = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            current = i;
            break;
        }
    }
    return true;
}

bool TabNavigation::onCharacter(const CEGUI::EventArgs& args) {
    if (cegui07::keyEventCodePoint(args) != TAB || names.empty()) return false;
    std::size_t start = current < names.size() ? current : 0;
    if (!isActive(names[start])) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (isActive(names[i])) {
                start = i;
                break;
            }
        }
    }
    // Tries the other names once, wrapping: with three names and start 2, it visits 0, then 1. A
    // lone name gives no pass, and Tab stays unhandled.
    for (std::size_t i = (start + 1) % names.size(); i != start; i = (i + 1) % names.size()) {
        CEGUI::Window* window = cegui07::getWindow(names[i]);
        if (window && cegui07::isVisible(window, false) && !cegui07::isDisabled(window, false)) {
            // Set before activating, so onActivated finds the index already matching.
            current = i;
            window->activate();
            return true;
        }
    }
    return false;
}

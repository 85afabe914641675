// A view that records what the updater writes to its window, for tests: the last text, bar
// position and visibility of each control, the title, the locations and every error box.
#pragma once

#include "core/UpdaterView.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class RecordingView : public UpdaterView {
public:
    void setText(UpdaterControl control, const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex);
        texts[control] = text;
        textCalls.push_back({control, text});
    }
    void setBar(UpdaterControl control, int position) override {
        std::lock_guard<std::mutex> lock(mutex);
        bars[control] = position;
    }
    void setVisible(UpdaterControl control, bool shown) override {
        std::lock_guard<std::mutex> lock(mutex);
        visible[control] = shown;
    }
    void setTitle(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex);
        title = text;
    }
    void setLocations(const std::vector<std::string>& list, const std::string& selected) override {
        std::lock_guard<std::mutex> lock(mutex);
        locations = list;
        selectedLocation = selected;
    }
    void showErrorBox(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex);
        errorBoxes.push_back(text);
    }
    void close() override {
        std::lock_guard<std::mutex> lock(mutex);
        ++closeCalls;
    }

    /// The control's last text, empty when none was set.
    std::string text(UpdaterControl control) const {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = texts.find(control);
        return it == texts.end() ? std::string() : it->second;
    }
    /// True when a text was ever set on the control.
    bool hasText(UpdaterControl control) const {
        std::lock_guard<std::mutex> lock(mutex);
        return texts.count(control) != 0;
    }

    mutable std::mutex mutex;
    std::map<UpdaterControl, std::string> texts;
    std::vector<std::pair<UpdaterControl, std::string>> textCalls;
    std::map<UpdaterControl, int> bars;
    std::map<UpdaterControl, bool> visible;
    std::string title;
    std::vector<std::string> locations;
    std::string selectedLocation;
    std::vector<std::string> errorBoxes;
    int closeCalls = 0;
};

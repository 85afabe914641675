// The updater's dialog in GTK 3: the banner, the location list, the step and detail lines,
// the file and overall bars, the speed and remaining-time texts, the hidden message area and
// the one button. It is made and run on the GUI thread (the one that runs gtk_main); a call of
// the view from another thread is handed to the GUI thread and returns when it has run there,
// or at once when the window is already closed.
#pragma once

#include "core/UpdaterView.h"

#include <memory>
#include <string>

struct UpdaterState;

class GtkUpdaterWindow : public UpdaterView {
public:
    /// Builds the dialog (not yet shown); GTK must be initialised on this thread.
    explicit GtkUpdaterWindow(UpdaterState& state);
    ~GtkUpdaterWindow() override;
    GtkUpdaterWindow(const GtkUpdaterWindow&) = delete;
    GtkUpdaterWindow& operator=(const GtkUpdaterWindow&) = delete;

    /// Shows the dialog centred on the screen and brings it to the front.
    void show();
    /// True once the dialog was closed (by the button, the close command or `close`).
    bool closed() const;

    void setText(UpdaterControl control, const std::string& text) override;
    void setBar(UpdaterControl control, int position) override;
    void setVisible(UpdaterControl control, bool visible) override;
    void setTitle(const std::string& title) override;
    void setLocations(const std::vector<std::string>& locations, const std::string& selected) override;
    void showErrorBox(const std::string& text) override;
    void close() override;

    /// The control's text as shown (tests; GUI thread).
    std::string text(UpdaterControl control) const;
    /// Whether the control is visible (tests; GUI thread).
    bool visible(UpdaterControl control) const;
    /// Clicks the button as the player does (tests; GUI thread).
    void clickButtonForTest();
    /// Chooses `location` in the list as the player does (tests; GUI thread); false when the
    /// list has no such entry.
    bool chooseLocationForTest(const std::string& location);
    /// The location the list shows selected (tests; GUI thread).
    std::string selectedLocation() const;
    /// Saves what the dialog shows as a PNG file (tests; GUI thread); false when it cannot.
    bool savePng(const std::string& path) const;

    struct Widgets;

private:
    std::shared_ptr<Widgets> widgets;
};

/// An error box without owner: caption and text, error icon; returns when it is closed.
/// Without a display the box is written to the standard error stream.
void showStandaloneErrorBox(const std::string& caption, const std::string& text);

// The updater's window as the worker and the start-up see it: texts, two progress bars, the
// location list, the title and the error box. The window program implements it with a GTK
// dialog whose calls run on the GUI thread and return when they are done; tests record the calls.
#pragma once

#include <string>
#include <vector>

/// The dialog's controls that the program writes.
enum class UpdaterControl {
    FileBar,        ///< progress of the package being downloaded, 0 to 100
    OverallBar,     ///< progress of all downloads of the run, 0 to 100
    DetailLine,     ///< what the worker is doing right now
    StepLine,       ///< the current phase
    SpeedText,      ///< download speed
    RemainingText,  ///< remaining download time
    MessageArea,    ///< errors and the "already updated" text; hidden at start
    Button,         ///< Cancel / Exit / Close
};

class UpdaterView {
public:
    virtual ~UpdaterView() = default;

    /// Sets the text of a text control or the button's caption (UTF-8; other bytes are shown
    /// replaced, never refused).
    virtual void setText(UpdaterControl control, const std::string& text) = 0;
    /// Sets a progress bar's position, 0 to 100.
    virtual void setBar(UpdaterControl control, int position) = 0;
    /// Shows or hides a control.
    virtual void setVisible(UpdaterControl control, bool visible) = 0;
    /// Sets the window's title.
    virtual void setTitle(const std::string& title) = 0;
    /// Fills the location list (shown sorted) and selects `selected`.
    virtual void setLocations(const std::vector<std::string>& locations, const std::string& selected) = 0;
    /// Shows an error box owned by the window and returns when it is closed.
    virtual void showErrorBox(const std::string& text) = 0;
    /// Ends and destroys the window; the program then ends with 0.
    virtual void close() = 0;
};

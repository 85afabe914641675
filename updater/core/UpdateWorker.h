// The worker that runs one update while the window shows its progress, and the window's one
// button, whose meaning moves from Cancel to Exit or Close.
#pragma once

#include <functional>
#include <string>

class UpdaterView;
struct UpdaterState;

/// The two halves of an update run.
struct UpdateSteps {
    /// Fetches the manifest for the state's installed version and channel into the text; false
    /// when the site did not answer 200. Throws std::runtime_error.
    std::function<bool(const UpdaterState&, std::string&)> fetchManifest;
    /// Applies the manifest's steps and returns how many were applied. Throws std::runtime_error.
    std::function<int(UpdaterState&, UpdaterView&, const std::string&)> applyManifest;
};

/// The worker's body: reads the channel, fetches and applies the manifest, then moves the
/// button to stage 2 and shows the outcome. Every error ends in the window's error box.
void runUpdate(UpdaterState& state, UpdaterView& view, const UpdateSteps& steps);

/// The button was clicked: in stage 0 the run is cancelled and the button reads "Exit"; in
/// stages 1 and 2 the window closes.
void clickButton(UpdaterState& state, UpdaterView& view);

/// The window is asked to close (its button in stages 1 and 2, or the window manager): it
/// closes now, or when the step being installed ends.
void requestClose(UpdaterState& state, UpdaterView& view);

/// Holds the window's closing while it lives (a step's installation); a close asked meanwhile
/// happens when it ends.
class InstallHold {
public:
    InstallHold(UpdaterState& state, UpdaterView& view);
    ~InstallHold();
    InstallHold(const InstallHold&) = delete;
    InstallHold& operator=(const InstallHold&) = delete;

private:
    UpdaterState& state_;
    UpdaterView& view_;
};

/// Sets the controls' texts the window starts with.
void clearStartTexts(UpdaterView& view);

/*
 * Runs one update from channel reading to the final text, and decides what the button and a close
 * request do meanwhile. The worker and the window share two atomics: buttonStage gives the button
 * its meaning, and closeHold delays closing while a step installs. A failure derived from
 * std::exception also leaves the button at stage 2, so the window can be closed after the error
 * box.
 */
#include "core/UpdateWorker.h"

#include "core/ManifestRequest.h"
#include "core/Progress.h"
#include "core/UpdaterState.h"
#include "core/UpdaterView.h"

#include <exception>
#include <stdexcept>

namespace {

void finishStage(UpdaterState& state, UpdaterView& view) {
    state.buttonStage = 2;
    view.setText(UpdaterControl::Button, state.cancelRequested ? "Exit" : "Close");
}

void showOutcome(UpdaterState& state, UpdaterView& view, int applied) {
    // The installed version shown here is the last applied step's target, because each applied
    // step has already stored it in the state.
    if (applied > 0) {
        view.setBar(UpdaterControl::FileBar, 100);
        showProgress(view, 1, 1, false);
        view.setText(UpdaterControl::StepLine, "Cuevora has been updated to " + state.installedVersion + " version.");
        return;
    }
    view.setVisible(UpdaterControl::FileBar, false);
    view.setVisible(UpdaterControl::OverallBar, false);
    view.setVisible(UpdaterControl::StepLine, false);
    view.setVisible(UpdaterControl::MessageArea, true);
    view.setText(UpdaterControl::MessageArea, "Cuevora is already updated (" + state.installedVersion + ").");
}

}  // namespace

void runUpdate(UpdaterState& state, UpdaterView& view, const UpdateSteps& steps) {
    view.setText(UpdaterControl::StepLine, "Retrieving updating information...");
    try {
        readUpdateChannel(state);
        std::string manifest;
        if (!steps.fetchManifest(state, manifest)) throw std::runtime_error("Error retrieving updating information.");
        // A cancel asked while the request ran applies nothing.
        const int applied = state.cancelRequested ? 0 : steps.applyManifest(state, view, manifest);
        finishStage(state, view);
        if (state.cancelRequested) return;
        showOutcome(state, view, applied);
    } catch (const std::exception& error) {
        state.buttonStage = 2;
        view.showErrorBox(error.what());
        view.setText(UpdaterControl::Button, "Exit");
    }
}

void clickButton(UpdaterState& state, UpdaterView& view) {
    if (state.buttonStage == 0) {
        // The flag goes first, so that a worker finishing now already reads it.
        state.cancelRequested = true;
        int expected = 0;
        // The worker may store 2 after the check above. The exchange then fails, stage 2 is kept,
        // and the click falls through to a close request.
        if (state.buttonStage.compare_exchange_strong(expected, 1)) {
            view.setText(UpdaterControl::Button, "Exit");
            return;
        }
    }
    requestClose(state, view);
}

void requestClose(UpdaterState& state, UpdaterView& view) {
    int installing = 1;
    // From 1 the exchange stores 2 and closing waits. From 2 it fails and loads 2 into
    // `installing`, so a repeated request changes nothing. Only 0 reaches close().
    if (state.closeHold.compare_exchange_strong(installing, 2) || installing == 2) return;
    view.close();
}

InstallHold::InstallHold(UpdaterState& state, UpdaterView& view) : state_(state), view_(view) { state_.closeHold = 1; }

InstallHold::~InstallHold() {
    // Reading and clearing in one atomic step loses no request: one made earlier is seen here as
    // 2, a later one finds 0 and closes by itself.
    if (state_.closeHold.exchange(0) == 2) view_.close();
}

void clearStartTexts(UpdaterView& view) {
    view.setText(UpdaterControl::DetailLine, "");
    view.setText(UpdaterControl::StepLine, "");
    view.setText(UpdaterControl::SpeedText, "");
    view.setText(UpdaterControl::RemainingText, "");
}

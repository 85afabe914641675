// The transport bar shown over the 3-D view while a replay plays (a replay file, or the live
// match's own shots): play and pause, first, previous, next and last shot, start and end of the
// shot, delete the shot, save and exit; a speed bar; a timeline of the shot with its position
// and length; and the semi-transparent replay logo in the display's top right corner. The screen
// plays nothing itself: it moves the match manager's replay cursor, which the manager advances
// and the renderer draws. A replay without shots leaves the transport inert.
// Graphics thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/PantallaGUI.h"
#include "gui/PantallasPartido.h"
#include "scene/Material3D.h"
#include "screens/MotorPartido.h"

namespace CEGUI {
class EventArgs;
class Scrollbar;
class Window;
}  // namespace CEGUI

class FormSaveReplay;

class PantallaReplay : public PantallaGUI, public ReplayViewerInterface {
public:
    /// Loads `layoutFile` under `parent` (the room screen), builds the save form and the logo and
    /// sizes the parent to the renderer's display. `motor`: the match manager as the screen asks
    /// it (the one over `game` when null). The int is not used.
    PantallaReplay(Vista* view, JuegoBillar* game, const std::string& layoutFile, GUIWindow* parent, int unused,
                   std::shared_ptr<MotorPartido> motor = nullptr);
    ~PantallaReplay() override;

    /// Moves the pointer off the screen, hides it and shows the window it returns to.
    void hide() override;
    /// Draws the logo. True.
    bool update() override;
    /// Sizes the parent screen's window to `width` x `height` pixels.
    void resize(int width, int height) override;

    /// Per frame, after the manager advanced the replay: the timeline at the shot's position,
    /// the play button as what a click will do, the speed bar at the cursor's speed.
    void updatePlayback() override;
    /// Whether the save form is open.
    bool isSaveFormVisible() override;
    /// The save form's saver: the trimmed name reduced to a file name, saved as NAME.rpy in the
    /// user's replays folder, every shot (`whole`) or only the shot shown. True when saved; a
    /// success shows text 94 on the head-up display and enables the menu again. False for an
    /// empty name, "." or "..", or a file that cannot be written. When the file exists already
    /// the shared message box asks whether to replace it and FormSaveReplay::AnswerPending is
    /// thrown; yes saves (and closes the form), no leaves the form as it is.
    bool saveReplay(const std::string& name, bool whole);

    /// The speed bar moved: the cursor's speed (at least 0.025) from the position reached.
    bool setSpeedText(const CEGUI::EventArgs& args);
    /// The timeline moved: the cursor's position in the shot, the progress and total texts.
    bool setTimeTexts(const CEGUI::EventArgs& args);
    /// A mouse button pressed on a bar or its thumb: the thumb jumps under the pointer.
    bool onSpeedBarPressed(const CEGUI::EventArgs& args);
    bool onTimelinePressed(const CEGUI::EventArgs& args);

    bool onPlay();
    bool onNextShot();
    bool onPreviousShot();
    bool onFirstShot();
    bool onLastShot();
    bool onShotStart();
    bool onShotEnd();
    bool onDeleteShot();
    bool onSave();
    bool onExit();

    CEGUI::Window* playButton = nullptr;
    CEGUI::Window* exitButton = nullptr;
    CEGUI::Window* saveButton = nullptr;
    CEGUI::Window* deleteShotButton = nullptr;
    CEGUI::Window* nextShotButton = nullptr;
    CEGUI::Window* previousShotButton = nullptr;
    CEGUI::Window* firstShotButton = nullptr;
    CEGUI::Window* lastShotButton = nullptr;
    CEGUI::Window* shotStartButton = nullptr;
    CEGUI::Window* shotEndButton = nullptr;
    CEGUI::Window* speedText = nullptr;
    CEGUI::Window* progressText = nullptr;
    CEGUI::Window* totalText = nullptr;
    /// The bar of buttons and bars; disabled while the save form is open.
    CEGUI::Window* menu = nullptr;
    /// Its position is the playback speed.
    CEGUI::Scrollbar* speedBar = nullptr;
    /// Its position is the fraction of the shot played.
    CEGUI::Scrollbar* timeline = nullptr;
    /// Built with the screen, kept for the program's life.
    std::unique_ptr<FormSaveReplay> saveForm;
    /// The replay logo.
    Material3D logo;
    std::shared_ptr<MotorPartido> motor;

private:
    // The current shot's length in ms; 0 without a replay or without shots (the cursor's own
    // answer needs a shot).
    std::uint32_t shotDuration() const;
    // The play button's images: pause while playing, play while paused.
    void showPauseImages();
    void showPlayImages();
    // Places `bar`'s thumb under the pointer at `mouseX` (the timeline a little to the left).
    void placeThumb(CEGUI::Scrollbar* bar, float mouseX, bool isTimeline);
    void sizeParent(int width, int height);
};

// A modal form in the style of the message box: a frame with an accept and a cancel button, a
// red one-line error area above them, and room for a subclass's own widgets (added as children
// of `frame`, whose height then follows the last child added). When the accept callback throws,
// its message is shown in the error line and the form stays open; otherwise the form fades out.
// On show it hangs itself under the top-level ancestor of the current window and goes modal.
// Graphics thread only.
#pragma once

#include <functional>

#include "gui/PantallaGUIAnimada.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

class FormBasic : public PantallaGUIAnimada {
public:
    /// Builds the form (hidden) with the captions of `buttonSet` (0: "_256_"/"_257_",
    /// 1: "_1_"/"_93_", 2: ""/"_2_"); throws std::out_of_range for any other set.
    FormBasic(Vista* view, JuegoBillar* game, int buttonSet, std::function<void()> onAccept,
              std::function<void()> onCancel);

    /// Leaves the modal state and fades out; the form stays under its host.
    void hide() override;
    /// Moves under the current top-level window and goes modal.
    void onShow(GUIWindow* previousWindow) override;

    CEGUI::Window* frame = nullptr;        ///< the visible form; subclasses add their widgets here
    CEGUI::Window* messageLine = nullptr;  ///< red error line, empty when nothing is wrong
    std::function<void()> onAccept;        ///< run by the accept button
    std::function<void()> onCancel;        ///< run by the cancel button

protected:
    /// What the accept button does: clears the error line and runs onAccept; hides the form when
    /// it returns, shows a standard exception's message in the line and stays open when it
    /// throws. True when handled (false when the line shows an error).
    bool onAcceptClicked(const CEGUI::EventArgs& args);

private:
    bool onCancelClicked(const CEGUI::EventArgs& args);
};

// The shared modal message box of the GUI, as the view and the main window use it. The GUI
// library implements it and installs it with installGUIMessageBox; until then a stand-in shows
// the text in a platform message box (GUIMessageBoxSustituto).
#pragma once

#include <functional>
#include <string>

class GUIMessageBox_interface {
public:
    virtual ~GUIMessageBox_interface() = default;

    /// Shows `texto` (UTF-8) with one button; `alPulsar` runs when the button is pressed.
    virtual void showTextWithCallback(const std::string& texto, std::function<void()> alPulsar) = 0;
    /// Hides the box.
    virtual void hide() = 0;
    /// Whether the box is shown.
    virtual bool isVisible() const = 0;
};

/// The process-wide message box: the installed one, else the stand-in.
GUIMessageBox_interface& guiMessageBox();

/// Installs `box` (kept alive by the caller); null puts the stand-in back.
void installGUIMessageBox(GUIMessageBox_interface* box);

/// Until the GUI exists: shows the text in a platform message box at once (modal) and runs the
/// callable when it is closed.
class GUIMessageBoxSustituto : public GUIMessageBox_interface {
public:
    void showTextWithCallback(const std::string& texto, std::function<void()> alPulsar) override;
    void hide() override { visible_ = false; }
    bool isVisible() const override { return visible_; }

private:
    bool visible_ = false;
};

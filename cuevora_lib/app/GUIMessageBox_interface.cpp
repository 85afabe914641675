#include "app/GUIMessageBox_interface.h"

#include "platform/MessageBox.h"

#include <atomic>

namespace {

std::atomic<GUIMessageBox_interface*> instalada{nullptr};

GUIMessageBoxSustituto& sustituta() {
    static GUIMessageBoxSustituto caja;
    return caja;
}

}  // namespace

GUIMessageBox_interface& guiMessageBox() {
    GUIMessageBox_interface* caja = instalada.load();
    return caja ? *caja : sustituta();
}

void installGUIMessageBox(GUIMessageBox_interface* box) { instalada.store(box); }

void GUIMessageBoxSustituto::showTextWithCallback(const std::string& texto, std::function<void()> alPulsar) {
    visible_ = true;
    platform::showMessageBox({"Cuevora", texto, platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Warning});
    if (alPulsar) alPulsar();
}

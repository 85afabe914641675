#include "players/ControlsProfile.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>

#include "foundation/JsonStore.h"

namespace {

constexpr std::string_view kNombres[ControlsProfile::NUM_ACCIONES] = {
    "CT_SHOOT",          "CT_MODIF_SPIN",       "CT_CUE_ANGLE",         "CT_MOVE_CUEBALL",
    "CT_BALL_HAND_MODE", "CT_SELECT_BALL_POCKET", "CT_REPLAY_MODE",     "CT_ELEV_VIEW",
    "CT_ZOOM",           "CT_MOVE_CAMERA",      "CT_CONTROL_MULTIPLIER", "CT_SENS_INCR",
    "CT_SENS_DECR",      "CT_VIEW_AIM_LINES",   "CT_VIEW_HUD",          "CT_HELP",
    "CT_CHAT",           "CT_INCR_SPEED_SIM_SHOT", "CT_SHOT_SIM_SHOT",  "CT_VIEW_TRACKING_LINES",
    "CT_VIEW_RAISED",    "CT_ZOOM_BACK",        "CT_PASS_SHOT"};

constexpr std::int32_t kTeclasIniciales[ControlsProfile::NUM_ACCIONES] = {
    83, 69, 66, 77, 79, 2, 82, 16, 1, 86, 70, 107, 109, 65, 67, 72, 13, 17, 32, 84, 71, 87, 90};

constexpr char kClaveEjeY[] = "Y_AXIS";

std::mutex carpetaMutex;
std::wstring carpeta;

}  // namespace

ControlsProfile::ControlsProfile() { std::copy(std::begin(kTeclasIniciales), std::end(kTeclasIniciales), teclas.begin()); }

std::wstring ControlsProfile::carpetaControles() {
    std::lock_guard<std::mutex> lock(carpetaMutex);
    return carpeta;
}

void ControlsProfile::fijarCarpetaControles(const std::wstring& nueva) {
    std::lock_guard<std::mutex> lock(carpetaMutex);
    carpeta = nueva;
}

bool ControlsProfile::loadDefault() {
    const std::wstring folder = carpetaControles();
    if (!folder.empty() && loadFile((std::filesystem::path(folder) / L"default.ini").wstring())) return true;
    *this = ControlsProfile();
    return false;
}

bool ControlsProfile::loadFile(const std::wstring& path) {
    JsonStore documento;
    if (!documento.loadFile(path)) return false;
    return read(documento);
}

std::string_view ControlsProfile::nombreAccion(int accion) { return kNombres[accion]; }

bool ControlsProfile::read(JsonStore& documento) {
    for (int i = 0; i < NUM_ACCIONES; ++i) teclas[i] = documento.getInt(std::string(kNombres[i]), true, 0);
    Y_AXIS = documento.getInt(kClaveEjeY, false, 0);

    // Unbound actions take the free letters in order, so that every action can be reached.
    bool reparado = false;
    for (std::int32_t& tecla : teclas) {
        if (tecla != 0) continue;
        reparado = true;
        for (std::int32_t letra = 'A'; letra <= 'Z'; ++letra) {
            if (std::find(teclas.begin(), teclas.end(), letra) == teclas.end()) {
                tecla = letra;
                break;
            }
        }
    }
    if (reparado) write(documento);
    return true;
}

void ControlsProfile::write(JsonStore& documento) const {
    for (int i = 0; i < NUM_ACCIONES; ++i) documento.putInt(std::string(kNombres[i]), teclas[i], true);
    documento.putInt(kClaveEjeY, Y_AXIS);
}

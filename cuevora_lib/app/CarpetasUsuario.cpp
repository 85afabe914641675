#include "app/CarpetasUsuario.h"

#include "app/ArchivoGfx.h"
#include "app/ProcessGlobals.h"
#include "foundation/FatalError.h"
#include "foundation/TextUtils.h"
#include "platform/UserFolders.h"
#include "players/ControlsProfile.h"

#include <system_error>

namespace fs = std::filesystem;

CarpetasUsuario carpetasUsuario;

CarpetasUsuario construirCarpetasUsuario(const fs::path& documentos, const fs::path& local, const fs::path& roaming) {
    CarpetasUsuario c;
    c.documents = documentos / "Cuevora";
    c.local = local / "Cuevora";
    c.roaming = roaming / "Cuevora";
    c.settings = c.roaming / "settings";
    c.profiles = c.roaming / "profiles";
    c.controls = c.profiles / "controls";
    c.avatar = c.profiles / "avatar";
    c.playerNames = c.profiles / "playerNames";
    c.screenshots = c.documents / "screenshots";
    c.replays = c.documents / "replays";
    c.webcache = c.roaming / "webcache";
    c.generalIni = c.settings / "general.ini";
    c.gfxIni = c.settings / "gfx.ini";
    return c;
}

std::vector<fs::path> carpetasACrear(const CarpetasUsuario& c) {
    return {c.local, c.roaming, c.documents, c.settings, c.profiles, c.controls,
            c.avatar, c.playerNames, c.screenshots, c.replays};
}

namespace {

// A folder that is there, or made now (its parent must exist).
bool asegurarCarpeta(const fs::path& carpeta) {
    std::error_code error;
    if (fs::is_directory(carpeta, error)) return true;
    return fs::create_directory(carpeta, error) && !error;
}

// One of the user's base folders. Unlike the known folders of Windows, an XDG folder need not
// exist yet on a new account: it is made (with its parents) before the game's folder goes in.
bool carpetaBase(const fs::path& base) {
    if (base.empty()) return false;
    std::error_code error;
    if (fs::is_directory(base, error)) return true;
    fs::create_directories(base, error);
    return fs::is_directory(base, error);
}

}  // namespace

bool setUpUserFolders() {
    const fs::path documentos = platform::documentsFolder();
    if (!carpetaBase(documentos)) {
        fatalError("Failed to get access to user's folder");
        return false;
    }
    const fs::path local = platform::localAppDataFolder();
    if (!carpetaBase(local)) {
        fatalError("Failed to get access to applications local folder");
        return false;
    }
    const fs::path roaming = platform::roamingAppDataFolder();
    if (!carpetaBase(roaming)) {
        fatalError("Failed to get access to applications roaming folder");
        return false;
    }

    carpetasUsuario = construirCarpetasUsuario(documentos, local, roaming);
    for (const fs::path& carpeta : carpetasACrear(carpetasUsuario)) {
        if (!asegurarCarpeta(carpeta)) {
            fatalErrorW(L"Directory " + utf8ToWide(carpeta.string()) + L" can not be created.");
            return false;
        }
    }

    rutaGfxIni = utf8ToWide(carpetasUsuario.gfxIni.string());
    playerNamesFolder = carpetasUsuario.playerNames;
    profilesFolder = carpetasUsuario.profiles;
    ControlsProfile::fijarCarpetaControles(utf8ToWide(carpetasUsuario.controls.string()));
    return true;
}

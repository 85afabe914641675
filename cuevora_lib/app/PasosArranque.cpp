#include "app/PasosArranque.h"

#include "app/CarpetasUsuario.h"
#include "app/ProcessGlobals.h"
#include "foundation/FatalError.h"
#include "foundation/FileHelpers.h"
#include "foundation/LanguageFiles.h"
#include "foundation/RegistroPrograma.h"
#include "foundation/ScopeStack.h"
#include "foundation/TextUtils.h"
#include "platform/InstallSettings.h"
#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace fs = std::filesystem;
using platform::InstallSettingStatus;

bool establecerCarpetaInstalacion() {
    const platform::InstallSetting workDir = platform::readInstallSetting("WorkDir", INSTALL_FOLDER_BUFFER);
    std::string carpeta;
    switch (workDir.status) {
        case InstallSettingStatus::NoFile:
        case InstallSettingStatus::Missing:
            carpeta = platform::programFolder().string();
            break;
        case InstallSettingStatus::Unreadable:
            fatalError("Cuevora is not correctly installed.");
            return false;
        case InstallSettingStatus::TooLarge:
            fatalError("Error retrieving game path. Buffer too small.");
            return false;
        case InstallSettingStatus::Found:
            if (!workDir.isText) {
                fatalError("Cuevora is not correctly installed.");
                return false;
            }
            // A registry text ends at its first zero byte.
            carpeta = workDir.bytes.substr(0, workDir.bytes.find('\0'));
            break;
    }
    if (carpeta.empty()) {
        fatalError("Error retrieving game path. Registry value not found.");
        return false;
    }
    if (::chdir(carpeta.c_str()) != 0) {
        fatalError("Error setting working directory: %u", static_cast<unsigned>(errno));
        return false;
    }
    installFolder = carpeta;
    platform::setWorkFolder(fs::current_path());
    return true;
}

std::int32_t leerDebugOnline() {
    const platform::InstallSetting valor = platform::readInstallSetting("debug_online", DEBUG_ONLINE_BUFFER);
    if (valor.status != InstallSettingStatus::Found || valor.bytes.size() < 4) return 0;
    std::uint32_t palabra = 0;
    for (int i = 3; i >= 0; --i) palabra = (palabra << 8) | static_cast<unsigned char>(valor.bytes[static_cast<std::size_t>(i)]);
    return palabra == DEBUG_ONLINE_CODE ? 1 : 0;
}

void borrarLocucionesAntiguas(const fs::path& carpeta) {
    std::vector<std::wstring> ficheros;
    listFolderW(L"ogg", false, false, {}, ficheros, utf8ToWide(carpeta.string()));
    for (const std::wstring& fichero : ficheros) {
        const std::string ruta = wideToUtf8(fichero);
        struct stat estado {};
        if (::stat(ruta.c_str(), &estado) != 0) continue;
        if (static_cast<std::int64_t>(estado.st_mtime) < OLDEST_KEPT_NICKNAME) std::remove(ruta.c_str());
    }
}

bool cargarTextosError() {
    try {
        const std::string carpeta = "..\\lang\\error";
        errorTexts.load(utf8ToWide(getLanguageFile(carpeta)), utf8ToWide(getDefaultLanguageFile(carpeta)));
        return true;
    } catch (...) {
        fatalError("Error loading error messages file.");
        return false;
    }
}

void abrirRegistroDelPrograma(const std::string& argumento0) {
    std::string programa = std::filesystem::path(argumento0).filename().string();
    if (programa.empty()) programa = "cuevora";
    abrirRegistroPrograma(carpetasUsuario.local / (programa + ".log"));
}

std::string notaLanzamiento(bool hayLanzamiento, std::int32_t sala, std::int32_t tipoUsuario) {
    std::string nota = "online: 1\n";
    if (hayLanzamiento) {
        nota += "room: " + std::to_string(static_cast<std::uint32_t>(sala)) + "\n";
        nota += "userClass: " + std::to_string(tipoUsuario) + "\n";
    }
    return nota;
}

std::string informeExcepcionPrincipal(const std::exception& error, const std::string& nota) {
    std::string traza;
    try {
        traza = scopeTrace();
    } catch (...) {
        traza = "[Error generating trace]";
    }
    return std::string("Main thread exception: ") + error.what() + "\n" + nota + "\n\nStack:\n" + traza;
}

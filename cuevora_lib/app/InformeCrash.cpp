/*
 * Leaves crash data on disk in one run and sends it in a later one. Setting up gives the crash
 * handler two callbacks: one writes the machine description and settings copies, the other notes
 * where the profile lies. The sender then walks the report folders, joins each report with its
 * attachments into one text and posts it. The two halves share only the folder and the file names,
 * so a name changed on one side must change on the other.
 */
#include "app/InformeCrash.h"

#include "app/CarpetasUsuario.h"
#include "app/InformeFatal.h"
#include "app/ProcessGlobals.h"
#include "app/SystemInfo.h"
#include "foundation/TextUtils.h"
#include "match/JuegoBillar.h"
#include "platform/CrashHandler.h"
#include "platform/MessageBox.h"
#include "platform/UserFolders.h"
#include "players/Jugador.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// The error text asking whether the profile may go with a crash report.
constexpr int kProfileQuestionText = 13;
// Used when the loaded error texts have no entry for the question.
constexpr const char* kProfileQuestion =
    "Cuevora closed unexpectedly the last time it ran, and a report of the fault is being sent to the "
    "developers. May your player profile go with it? It helps to find the fault.";

// The attachments sent after the report, in this order.
constexpr const char* kAttachments[] = {"systemInfo.txt", "general.ini", "gfx.ini"};
// Holds the path of the profile, not its content; the sender reads the profile itself at the next
// start.
constexpr const char* kProfileNote = "profile.path";

// Notes the current player's profile file; run last by the handler (it locks and allocates).
void noteProfile(const char* carpeta) {
    // With no match manager, no current player or an empty path, no note is written, and the
    // sender then asks nothing for that report.
    JuegoBillar* juego = processGlobals.gameManager;
    if (!juego) return;
    const Jugador* jugador = juego->getJugadorActual();
    if (!jugador) return;
    const std::string ruta = wideToUtf8(jugador->getRutaArchivo());
    if (!ruta.empty()) platform::crashWriteFile(carpeta, kProfileNote, {ruta});
}

// Replaces out with the file's bytes, unchanged by text conversion. An empty file counts as read;
// one that cannot be opened gives false and leaves out as it was.
bool readWhole(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The heading line is what separates the parts in the joined text: "gfx.ini" starts with "---
// gfx.ini ---" after a blank line.
std::string attachment(const std::string& name, const std::string& content) {
    return "\n\n--- " + name + " ---\n" + content;
}

bool playerAgrees() {
    // Only an explicit Yes counts as consent; any other answer keeps the profile out.
    std::string question = errorTexts.getText(kProfileQuestionText);
    if (question == NO_STRING_DEFINED) question = kProfileQuestion;
    return platform::showMessageBox({"", question, platform::MessageBoxButtons::YesNo,
                                     platform::MessageBoxIcon::Information}) == platform::MessageBoxAnswer::Yes;
}

}  // namespace

// The empty path is the sign that no local folder is known; the sender then returns 0.
fs::path carpetaInformesCrash() {
    const fs::path local = platform::localAppDataFolder();
    return local.empty() ? fs::path() : local / "Cuevora" / "crashes";
}

bool setUpCrashReporter(bool online) {
    platform::CrashHandlerSettings ajustes;
    ajustes.folder = carpetaInformesCrash();
    ajustes.title = std::string("Cuevora ") + PROGRAM_VERSION + (online ? "_online" : "") + " crash report";
    ajustes.attachments = writeCrashInfo;
    // Kept apart from the attachments because it may lock or allocate: if it hangs, the files
    // written before it remain.
    ajustes.lastStep = noteProfile;
    return platform::installCrashHandler(ajustes);
}

void writeCrashInfo(const char* carpeta) {
    // The description's pieces are written as they are: building the text would allocate.
    const SystemInfo& info = systemInfo();
    platform::crashWriteFile(carpeta, "systemInfo.txt",
                             {"OS: ", info.os, "\nCPU: ", info.cpu, "\nPhysical memory: ", info.physicalMemory,
                              " MBytes", "\nDisplay hardware: ", info.glVendor, " ", info.glRenderer,
                              "\nOpenGL: ", info.glVersion});
    // An unset path means no copy. The sender skips an attachment it cannot read, so the report
    // still goes.
    if (!carpetasUsuario.generalIni.empty())
        platform::crashCopyFile(carpeta, "general.ini", carpetasUsuario.generalIni.c_str());
    if (!carpetasUsuario.gfxIni.empty()) platform::crashCopyFile(carpeta, "gfx.ini", carpetasUsuario.gfxIni.c_str());
}

std::size_t enviarInformesCrash() {
    const fs::path carpeta = carpetaInformesCrash();
    std::error_code error;
    if (carpeta.empty() || !fs::is_directory(carpeta, error)) return 0;
    std::vector<fs::path> informes;
    for (const fs::directory_entry& entrada : fs::directory_iterator(carpeta, error))
        if (entrada.is_directory(error)) informes.push_back(entrada.path());
    // Directory iteration has no set order; sorting by path fixes the order of sending.
    std::sort(informes.begin(), informes.end());

    std::size_t enviados = 0;
    int conPerfil = -1;  // asked once: -1 not yet, 0 no, 1 yes
    for (const fs::path& informe : informes) {
        std::string texto;
        if (!readWhole(informe / "report.txt", texto)) {
            // The handler died before it wrote anything useful.
            fs::remove_all(informe, error);
            continue;
        }
        for (const char* nombre : kAttachments) {
            std::string contenido;
            if (readWhole(informe / nombre, contenido)) texto += attachment(nombre, contenido);
        }
        std::string rutaPerfil;
        std::string perfil;
        // Both the note and the profile must be readable before the player is asked, so a profile
        // that has since moved raises no question.
        if (readWhole(informe / kProfileNote, rutaPerfil) && readWhole(fs::path(rutaPerfil), perfil)) {
            // The first answer holds for all later reports of this call.
            if (conPerfil < 0) conPerfil = playerAgrees() ? 1 : 0;
            if (conPerfil == 1) texto += attachment("profile", perfil);
        }
        // A report that was not taken keeps its folder and is not counted; the loop goes on with
        // the next one.
        if (!sendErrorReport(texto)) continue;
        fs::remove_all(informe, error);
        ++enviados;
    }
    return enviados;
}

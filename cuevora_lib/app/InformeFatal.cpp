/*
 * Turns a fatal error into a box, an optional HTTPS post and the end of the process. Both
 * reporters lead to one routine, which gathers question, trace and machine description, shows
 * them, and posts the message with the trace if the answer is Yes. The post reads the
 * installation's settings afresh for its host, port, authorities and salts. Crash reports use the
 * same posting function without the box. The process ending is replaceable and guarded by a mutex,
 * since any thread may reach it.
 */
#include "app/InformeFatal.h"

#include "app/ProcessGlobals.h"
#include "app/SystemInfo.h"
#include "foundation/FatalError.h"
#include "foundation/LanguageFiles.h"
#include "foundation/ScopeStack.h"
#include "foundation/TextUtils.h"
#include "foundation/ValueDigest.h"
#include "platform/InstallSettings.h"
#include "platform/MessageBox.h"
#include "platform/RootCertificates.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

constexpr std::size_t kSettingBuffer = 4096;

// The built-in questions, for an error before the error texts are loaded.
constexpr const char* kQuestionEnglish = "Send this information to developers? (automatic and totally anonymous)";
constexpr const char* kQuestionSpanish = "\u00BFPuedo enviar esta informaci\u00F3n a los desarrolladores? (autom\u00E1tico y an\u00F3nimo)";
constexpr const char* kQuestionSpanishWide =
    "\u00BFPuedo enviar esta informaci\u00F3n a los desarrolladores? (autom\u00E1tico y totalmente an\u00F3nimo)";

// One flag for each form; a flag, once set, is cleared only by instalarInformeFatal.
std::atomic<bool> guardNarrow{false};
std::atomic<bool> guardWide{false};

std::mutex endingMutex;
FinProceso installedEnding;

// Missing, unreadable and non-text settings all come back empty, which callers take as "keep the
// default".
std::string textSetting(const std::string& name) {
    const platform::InstallSetting setting = platform::readInstallSetting(name, kSettingBuffer);
    if (setting.status != platform::InstallSettingStatus::Found || !setting.isText) return {};
    return setting.bytes;
}

// One fatal report: the box, the report when the answer is Yes, the end of the process.
void report(const std::string& message, bool wide) {
    std::atomic<bool>& guard = wide ? guardWide : guardNarrow;
    // exchange sets the flag and reads its old value in one step, so of two threads arriving
    // together just one goes on.
    if (guard.exchange(true)) return;
    // Printed before anything that can fail, so the message is on stderr even if no box appears.
    std::fprintf(stderr, "Fatal error: %s\n", message.c_str());

    const std::string question = preguntaInforme(wide);
    std::string trace;
    // Building the trace or the text may throw; a fixed text takes its place so that the box and
    // the ending still follow.
    try {
        trace = scopeTrace();
    } catch (...) {
        trace = "[Error generating trace]";
    }
    std::string text;
    try {
        text = textoCajaFatal(message, question, descripcionMaquina(systemInfo()), trace);
    } catch (...) {
        text = "[Error generating system info]";
    }
    // Must come before the box, so that the player has the pointer to answer with.
    platform::releasePointerForBox();
    const platform::MessageBoxAnswer answer = platform::showMessageBox(
        {"", text, platform::MessageBoxButtons::YesNo, platform::MessageBoxIcon::Error});
    if (answer == platform::MessageBoxAnswer::Yes) sendErrorReport(message + "\n\n" + trace);
    terminarProceso(1);
}

}  // namespace

WebRequestSettings SitioMiembros::ajustesPeticion() const {
    WebRequestSettings ajustes;
    ajustes.secure = true;
    // An empty autoridades selects the system's bundle, so a CA path always comes from one of the
    // two sources.
    ajustes.caBundle = autoridades.empty() ? platform::systemCaBundlePath().string() : autoridades;
    return ajustes;
}

std::string SitioMiembros::direccion() const {
    return "https://" + host + (puerto == 443 ? std::string() : ":" + std::to_string(puerto)) + "/";
}

SitioMiembros sitioMiembrosInstalacion() {
    SitioMiembros sitio;
    if (std::string host = textSetting("members_site_host"); !host.empty()) {
        // "name:port": a port is digits after the last colon (host names hold no colon).
        const std::size_t colon = host.rfind(':');
        // The colon and its digits may take six characters, so at most five digits reach stoi and
        // the number fits an int. For "example:8443" the colon is at 7 and the size is 12: 5
        // passes, the port becomes 8443 and the host "example".
        if (colon != std::string::npos && colon + 1 < host.size() &&
            host.find_first_not_of("0123456789", colon + 1) == std::string::npos && host.size() - colon <= 6) {
            sitio.puerto = std::stoi(host.substr(colon + 1));
            host.erase(colon);
        }
        sitio.host = std::move(host);
    }
    sitio.autoridades = textSetting("members_site_ca_file");
    if (std::string sal = textSetting("error_report_salt_1"); !sal.empty()) sitio.sal1 = std::move(sal);
    if (std::string sal = textSetting("error_report_salt_2"); !sal.empty()) sitio.sal2 = std::move(sal);
    return sitio;
}

std::string descripcionMaquina(const SystemInfo& info) {
    return "OS: " + info.os + "\nCPU: " + info.cpu + "\nPhysical memory: " + info.physicalMemory + " MBytes" +
           "\nDisplay hardware: " + info.glVendor + " " + info.glRenderer + "\nOpenGL: " + info.glVersion;
}

// A loaded text wins over the built-in ones, whatever the language; formaAncha matters only for
// the built-in Spanish.
std::string preguntaInforme(bool formaAncha) {
    const std::string text = errorTexts.getText(1);
    if (text != NO_STRING_DEFINED) return text;
    if (currentLanguage == "es") return formaAncha ? kQuestionSpanishWide : kQuestionSpanish;
    return kQuestionEnglish;
}

std::string textoCajaFatal(const std::string& mensaje, const std::string& pregunta, const std::string& descripcion,
                           const std::string& traza) {
    return mensaje + "\n\n" + pregunta + "\n\n" + descripcion + "\nStack:\n" + traza;
}

std::string cuerpoInformeError(const std::string& informe, const SystemInfo& info, const SitioMiembros& sitio) {
    std::string msg;
    msg.reserve(informe.size());
    for (char c : informe) {
        // Adds the carriage return before each line feed: "a\nb" grows from three characters to
        // four.
        if (c == '\n') msg += '\r';
        msg += c;
    }
    const std::string display = info.glVendor + " " + info.glRenderer;
    const std::string versionExtra;
    // The digest covers the converted msg, not informe, and depends on the order of the pieces:
    // moving one changes the tag that the server compares.
    const std::string pass = md5Hex(msg + info.cpu + sitio.sal1 + info.physicalMemory + display + sitio.sal2 +
                                    info.glVersion + PROGRAM_VERSION + versionExtra);
    // pass goes in without encoding, since hexadecimal digits need none.
    return "version=" + urlEncode(PROGRAM_VERSION) + "&versionExtra=" + urlEncode(versionExtra) +
           "&os=" + urlEncode(info.os) + "&cpu=" + urlEncode(info.cpu) + "&phymem=" + urlEncode(info.physicalMemory) +
           "&gfx=" + urlEncode(display) + "&opengl=" + urlEncode(info.glVersion) + "&msg=" + urlEncode(msg) +
           "&pass=" + pass;
}

// The settings are read on every call, and the reply's bytes are dropped: only the success of the
// request counts.
bool sendErrorReport(const std::string& informe) {
    const SitioMiembros sitio = sitioMiembrosInstalacion();
    std::vector<std::uint8_t> reply;
    return webRequest(sitio.host, ERROR_REPORT_PATH, reply, cuerpoInformeError(informe, systemInfo(), sitio),
                      sitio.puerto, "", sitio.ajustesPeticion());
}

// Swaps under the lock and returns the old ending, so that a caller can put it back later.
FinProceso instalarFinProceso(FinProceso fin) {
    std::lock_guard<std::mutex> lock(endingMutex);
    FinProceso previous = std::move(installedEnding);
    installedEnding = std::move(fin);
    return previous;
}

void terminarProceso(int codigo) {
    FinProceso fin;
    {
        // The copy lets the ending run outside the lock; it may then call instalarFinProceso
        // without a deadlock on this mutex.
        std::lock_guard<std::mutex> lock(endingMutex);
        fin = installedEnding;
    }
    // An ending that returns does not save the process: control falls through to _Exit. One that
    // throws leaves this function.
    if (fin) fin(codigo);
    // Other threads run on until here: no destructor and no exit handler may run under them.
    std::fflush(nullptr);
    std::_Exit(codigo);
}

void instalarInformeFatal() {
    // Cleared before the reporters go in, so that the first error after a new installation gets
    // its box.
    guardNarrow = false;
    guardWide = false;
    installFatalErrorReporter([](const std::string& message) { report(message, false); });
    installWideFatalErrorReporter([](const std::string& message) { report(message, true); });
}

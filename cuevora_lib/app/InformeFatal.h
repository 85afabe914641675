// The game programs' fatal-error reporter and error report. Every condition the game cannot go
// on after ends in one box: the message, the question whether to send the information to the
// developers, and the machine description with the scope trace. Yes posts the report to the
// members site; either answer ends the process with exit code 1. Each form of fatalError
// (narrow and wide) has its own guard: a second call of the same form while its box is open
// returns at once, so that at most one box of each form appears.
//
// The members site is a setting of the installation ("installation.json"): its host, the
// certificate authorities its HTTPS certificate must chain to, and the two salts of the report's
// integrity tag. The tag only lets the server spot a damaged or hand-made body; the salts live
// in the client and prove nothing about who sent a report.
#pragma once

#include <functional>
#include <string>

#include "foundation/WebRequest.h"

struct SystemInfo;

/// The program's version text, carried by reports and compared by the version check.
inline constexpr const char* PROGRAM_VERSION = "1.10.4";

/// The path that error reports are posted to.
inline constexpr const char* ERROR_REPORT_PATH = "/miniapps/_appUserErrors.php";

/// Where reports and the version check go.
struct SitioMiembros {
    /// Host name of the members site ("members_site_host", which may end in ":port").
    std::string host = "www.cuevora.com";
    /// Its HTTPS port.
    int puerto = 443;
    /// PEM file of the authorities its certificate must chain to ("members_site_ca_file"; the
    /// system's bundle when absent).
    std::string autoridades;
    /// The salts of the report's tag ("error_report_salt_1", "error_report_salt_2").
    std::string sal1 = "cv-report-salt1";
    std::string sal2 = "cv-report-salt-two";

    /// HTTPS with certificate verification against `autoridades`.
    WebRequestSettings ajustesPeticion() const;
    /// The site's address offered to the player: "https://" + host (with a port other than
    /// 443) + "/".
    std::string direccion() const;
};

/// The installation's settings over the defaults above.
SitioMiembros sitioMiembrosInstalacion();

/// "OS: " os "\nCPU: " cpu "\nPhysical memory: " memory " MBytes\nDisplay hardware: " vendor
/// " " renderer "\nOpenGL: " version: the same text in the box and in crash reports.
std::string descripcionMaquina(const SystemInfo& info);

/// The question of the box: error text 1, or the built-in English one (Spanish for "es"). The
/// wide form's built-in Spanish question differs slightly.
std::string preguntaInforme(bool formaAncha);

/// message + "\n\n" + question + "\n\n" + description + "\nStack:\n" + trace.
std::string textoCajaFatal(const std::string& mensaje, const std::string& pregunta,
                           const std::string& descripcion, const std::string& traza);

/// The form body of a report: version, versionExtra, os, cpu, phymem, gfx, opengl, msg (line
/// feeds sent as carriage return + line feed) and pass (MD5 over the raw texts and the salts),
/// every value URL-encoded.
std::string cuerpoInformeError(const std::string& informe, const SystemInfo& info, const SitioMiembros& sitio);

/// Posts the report to the members site; true when the site took it (status 200). Failures are
/// silent.
bool sendErrorReport(const std::string& informe);

/// How the process ends after a fatal box or a compulsory update: standard streams flushed,
/// then _Exit with the code. Tests install an ending that throws instead.
using FinProceso = std::function<void(int codigo)>;

/// Installs `fin` (an empty one puts the real ending back); returns the previous one.
FinProceso instalarFinProceso(FinProceso fin);

/// Ends the process with `codigo` through the installed ending.
[[noreturn]] void terminarProceso(int codigo);

/// Installs the reporter behind both forms of fatalError (foundation/FatalError.h), with fresh
/// guards.
void instalarInformeFatal();

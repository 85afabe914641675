// The window system's side of the embedded browser: when the browser exists and is active, the
// page it starts on, the fourteen actions the page asks of the game and the functions of the
// page the game calls, and the program-wide change of the interface language. Graphics thread
// only: the page's actions arrive from the browser client's queue, drained every GUI frame.
#include "gui/SistemaVentanas.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <spawn.h>
#include <sys/types.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/CarpetasUsuario.h"
#include "app/InformeFatal.h"
#include "app/LineaComandos.h"
#include "app/ProcessGlobals.h"
#include "app/Renderer.h"
#include "app/Vista.h"
#include "content/CatalogosContenido.h"
#include "foundation/ElementoTraducible.h"
#include "foundation/JsonStore.h"
#include "foundation/LanguageFiles.h"
#include "foundation/RegistroPrograma.h"
#include "foundation/TextUtils.h"
#include "foundation/UiLanguage.h"
#include "gui/ChromiumBrowser.h"
#include "gui/EditorPerfil.h"
#include "gui/GUIMessageBox.h"
#include "gui/GUIWindow.h"
#include "gui/TextoEditbox.h"
#include "match/GameStateReader.h"
#include "match/JuegoBillar.h"
#include "match/OnlineLaunchTicket.h"
#include "platform/Clock.h"
#include "platform/InstallSettings.h"
#include "platform/Paths.h"
#include "platform/ProgramNames.h"
#include "platform/Utf8.h"
#include "platform/WindowMessages.h"
#include "players/ListaJugadores.h"
#include "rules/ReglasBillar.h"
#include "web/Chromium.h"
#include "web/LocalPages.h"
#include "web/UrlPolicy.h"

extern char** environ;

namespace {

// The height of the web screen's navigation bar under the page, pixels.
constexpr int BROWSER_BAR_HEIGHT = 44;
// How long a new page may take to be set up before the browser is left without it.
constexpr std::chrono::milliseconds PAGE_SET_UP_BOUND{30000};

// The page the client serves itself while an update is pending, and the members site's rooms
// page (its path begins with a second slash after the host's).
constexpr const char* UPDATE_PAGE_PATH = "/softwareUpdate.html";
constexpr const char* ROOMS_PAGE_PATH = "/index.php?r=site/viewRooms";
// The members web UI's host: a setting of the installation over this default.
constexpr const char* WEB_UI_HOST_SETTING = "members_web_ui_host";
constexpr const char* WEB_UI_DEFAULT_HOST = "ui.cuevora.com";
// The installation's settings naming the offline program and the updater.
constexpr const char* OFFLINE_PROGRAM_SETTING = "offline_program";
constexpr const char* UPDATER_PROGRAM_SETTING = "updater_program";

// The folder of the interface's language files.
constexpr const char* UI_LANGUAGE_FOLDER = "..\\lang\\ui";

// Whether the page is the main menu: the program was not started on a match of its own, and it
// has no main menu screen of its own (the offline program has one and embeds no browser).
bool webUiEnabled() { return noLaunchedMatch && !fabricasPantallas().principal; }

// A text setting of the installation, or `defecto` when it has none.
std::string textSetting(const char* nombre, const std::string& defecto) {
    const platform::InstallSetting ajuste = platform::readInstallSetting(nombre, 1024);
    if (ajuste.status != platform::InstallSettingStatus::Found || !ajuste.isText || ajuste.bytes.empty())
        return defecto;
    return ajuste.bytes;
}

// `texto` as a whole decimal number within [minimo, maximo]; none otherwise (no sign, no blanks,
// no trailing characters: the ticket's numbers name ports and rows on the server).
std::optional<std::int32_t> checkedNumber(const std::string& texto, std::int64_t minimo, std::int64_t maximo) {
    std::int64_t valor = 0;
    const char* fin = texto.data() + texto.size();
    const auto [ptr, ec] = std::from_chars(texto.data(), fin, valor);
    if (texto.empty() || ec != std::errc() || ptr != fin || valor < minimo || valor > maximo) return std::nullopt;
    return static_cast<std::int32_t>(valor);
}

// The launch values of a ticket, each number checked: a port within 1..65535, the room and
// player ids above 0, a user type that is a number. None when any is not.
std::optional<OnlineLaunchParams> checkedLaunchParams(const OnlineLaunchTicket& ticket) {
    constexpr std::int64_t INT_MAX32 = std::numeric_limits<std::int32_t>::max();
    const auto port = checkedNumber(ticket.serverPort, 1, 65535);
    const auto room = checkedNumber(ticket.matchId, 1, INT_MAX32);
    const auto player = checkedNumber(ticket.playerId, 1, INT_MAX32);
    const auto userType = checkedNumber(ticket.userType, std::numeric_limits<std::int32_t>::min(), INT_MAX32);
    if (!port || !room || !player || !userType || ticket.serverIp.empty()) return std::nullopt;
    OnlineLaunchParams params;
    params.server = ticket.serverIp;
    params.port = *port;
    params.roomId = *room;
    params.playerId = *player;
    params.userType = *userType;
    params.password = ticket.pass;
    return params;
}

// `texto` as a JavaScript string literal: a JSON string (quotes, backslashes and control
// characters escaped), with "</" written "<\/" so that the text cannot end a script element, and
// the two line separators that older JavaScript reads as line ends escaped.
std::string javaScriptString(const std::string& texto) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(texto.c_str(), static_cast<rapidjson::SizeType>(texto.size()));
    const std::string json = buffer.GetString();
    std::string out;
    out.reserve(json.size() + 8);
    for (std::size_t i = 0; i < json.size(); ++i) {
        if (json[i] == '/' && i > 0 && json[i - 1] == '<') {
            out += "\\/";
        } else if (json.compare(i, 3, "\xe2\x80\xa8") == 0 || json.compare(i, 3, "\xe2\x80\xa9") == 0) {
            out += json[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += json[i];
        }
    }
    return out;
}

// `texto` when it is exactly `longitud` characters of [a-z0-9] after lower-casing (any length
// when `longitud` is 0), else empty: profile values that reach file names and markup.
std::string checkedCode(const std::string& texto, std::size_t longitud, bool soloLetras) {
    const std::string lower = toLower(texto);
    if (longitud != 0 && lower.size() != longitud) return {};
    for (const char c : lower) {
        const bool letra = c >= 'a' && c <= 'z';
        const bool digito = c >= '0' && c <= '9';
        if (!letra && !(digito && !soloLetras)) return {};
    }
    return lower;
}

// A name of the page's profile as UTF-8. The JSON reader already gives UTF-8 (its "\u00e9"
// escapes included), which a second Latin-1 conversion would garble; only bytes that are not
// UTF-8 are read as Latin-1.
std::string profileText(const std::string& texto) {
    std::wstring decoded;
    return platform::decodeUtf8(texto, decoded) ? texto : latin1ToUtf8(texto);
}

// Starts the program at `ruta` without arguments (an argument vector, never a shell); whether
// it started.
bool startProgram(const std::string& ruta) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(ruta.c_str()), nullptr};
    return ::posix_spawn(&pid, ruta.c_str(), nullptr, nullptr, argv, environ) == 0;
}

// What the game's browser may show: the URL policy on the hosts of its start pages (the members
// site as the installation names it, the web UI host and the local page host) with the program's
// keys, writing its lists to the settings folder under "--dump-urls"; and the local pages from
// the installation, whose "/loadAllowedUrls" hands its whitelist to that policy.
ChromiumBrowser::Guard guardaNavegador() {
    web::UrlPolicySettings ajustes = web::defaultUrlPolicySettings();
    // "https://" + host (with its port) + "/".
    const std::string sitio = sitioMiembrosInstalacion().direccion();
    ajustes.webSiteHost = sitio.substr(8, sitio.size() - 9);
    ajustes.webUiHost = textSetting(WEB_UI_HOST_SETTING, WEB_UI_DEFAULT_HOST);
    if (processGlobals.dumpUrls) ajustes.dumpFolder = carpetasUsuario.settings.string();
    auto politica = std::make_shared<web::UrlPolicy>(std::move(ajustes));
    auto paginas = std::make_shared<web::LocalPageHost>(
        web::localPageHost, platform::workFolder(),
        [politica](const std::string& documento) { politica->loadAuthorizedUrls(documento); });
    return {std::move(politica), std::move(paginas)};
}

}  // namespace

// ---- the browser's start and activation --------------------------------------------------------

std::string SistemaVentanas::paginaInicio(bool sinActualizacion) const {
    if (processGlobals.updateAvailable && !sinActualizacion)
        return std::string("https://") + web::localPageHost + UPDATE_PAGE_PATH;
    if (processGlobals.newUi) return "https://" + textSetting(WEB_UI_HOST_SETTING, WEB_UI_DEFAULT_HOST) + "/";
    return sitioMiembrosInstalacion().direccion() + ROOMS_PAGE_PATH;
}

void SistemaVentanas::crearNavegador() {
    if (!webUiEnabled()) return;
    const std::string cache = (carpetasUsuario.webcache / browserProfileName).string();
    if (arrancarMotor)
        arrancarMotor(cache);
    else if (!gestorNavegadores.engine)
        gestorNavegadores.startCef(cache);
    const int ancho = anchoPantalla - static_cast<int>(margenNavegador[0]);
    const int alto = altoPantalla - BROWSER_BAR_HEIGHT;
    std::shared_ptr<WebBrowser> browser;
    if (fabricaNavegador) {
        browser = fabricaNavegador(ancho, alto, paginaInicio(), fuenteTicketsLogin, margenNavegador);
    } else {
        auto chromium = std::make_shared<ChromiumBrowser>(gestorNavegadores.engine, paginaInicio(), ancho, alto,
                                                          margenNavegador, PAGE_SET_UP_BOUND, guardaNavegador());
        // The window's height places the view in the window's input; no platform login while an
        // update is pending.
        chromium->windowHeight = altoPantalla;
        chromium->updatePending = [] { return processGlobals.updateAvailable != 0; };
        browser = std::move(chromium);
    }
    if (!browser) return;
    gestorNavegadores.browsers.push_back(browser);
    navegador = browser;
    registrarMensajesWeb();
}

void SistemaVentanas::mostrarNavegador(bool mostrar) {
    if (!webUiEnabled()) return;
    if (mostrar && navegador.expired()) crearNavegador();
    const std::shared_ptr<WebBrowser> browser = navegador.lock();
    const bool wasActive = browser && browser->active;
    bool fadeStarted = false;
    if (browser) {
        browser->active = mostrar;
        if (mostrar && !wasActive) {
            fadeStarted = true;
            inicioFundidoNavegador = static_cast<int>(platform::programClockMs());
            fundidoNavegador = 0;
        }
        if (browser->active) {
            if (WebBrowserHost* host = browser->getHost()) host->executeJavaScript("stopGameLoad();");
        }
    }
    // Leaving the page over a match still connected: back to its replay or its room.
    const GameStateReader* lector = lectorEstado ? lectorEstado : juego;
    if (!mostrar && juego && juego->conectado.load() && lector->hayPartidaEnCurso()) {
        if (lector->esVistaReplay()) {
            mostrarReplay();
        } else {
            guiActiva = true;
            if (pantallaPlaying) pantallaPlaying->show(nullptr);
        }
    }
    if (!renderer) return;
    if (fadeStarted)
        renderer->setVsync(true);
    else if (!mostrar)
        renderer->setVsync(vista ? vista->configuracion.current.vsync : true);
}

// ---- the page's actions -----------------------------------------------------------------------

void SistemaVentanas::registrarMensajesWeb() {
    const std::shared_ptr<WebBrowser> browser = navegador.lock();
    if (!browser) return;
    browser->resize(anchoPantalla - static_cast<int>(margenNavegador[0]), altoPantalla - BROWSER_BAR_HEIGHT);
    using Args = const std::vector<std::string>&;
    // Hiding the web screen deactivates the browser (the screen's hide calls mostrarNavegador).
    auto hideWebScreen = [this] {
        if (webUiEnabled() && pantallaWebBrowser) pantallaWebBrowser->hide();
    };
    browser->addMessageHandler("launchGame", [this](Args a) { lanzarPartidaWeb(a); });
    browser->addMessageHandler("settings", [this, hideWebScreen](Args) {
        if (!webUiEnabled()) return;
        hideWebScreen();
        if (pantallaOpciones) pantallaOpciones->show(pantallaWebBrowser);
    });
    browser->addMessageHandler("exit", [](Args) { platform::postCloseMessage(); });
    browser->addMessageHandler("offlinegame",
                               [this](Args) { iniciarProgramaYCerrar(OFFLINE_PROGRAM_SETTING, platform::OFFLINE_PROGRAM); });
    browser->addMessageHandler("reload", [this](Args) {
        const std::shared_ptr<WebBrowser> current = navegador.lock();
        if (!current || !current->active) return;
        if (WebBrowserHost* host = current->getHost()) host->reload();
    });
    browser->addMessageHandler("toggleBrowser", [this](Args a) {
        // As atoi reads it: leading digits, 0 when there are none.
        const int valor = a.empty() ? 0 : std::atoi(a[0].c_str());
        if (!webUiEnabled() || !pantallaWebBrowser) return;
        if (valor != 0)
            pantallaWebBrowser->show(nullptr);
        else
            pantallaWebBrowser->hide();
    });
    browser->addMessageHandler("signedin", [](Args) {});
    browser->addMessageHandler("signedout", [](Args) {});
    browser->addMessageHandler("profileRetrieve", [this](Args a) { guardarPerfilWeb(a); });
    browser->addMessageHandler("replays", [this, hideWebScreen](Args) {
        hideWebScreen();
        if (pantallaGestionReplays) pantallaGestionReplays->show(pantallaWebBrowser);
    });
    browser->addMessageHandler("updateSoftware",
                               [this](Args) { iniciarProgramaYCerrar(UPDATER_PROGRAM_SETTING, platform::UPDATER_PROGRAM); });
    browser->addMessageHandler("gohome", [this](Args) { irAInicio(); });
    browser->addMessageHandler("changeLanguage", [this](Args a) {
        if (!a.empty()) cambiarIdioma(a[0], juego, vista, false);
    });
    // The browser keeps its handlers: a weak reference, so that the two do not keep each other.
    browser->addMessageHandler("setAuthorizedUrls", [propio = std::weak_ptr<WebBrowser>(browser)](Args a) {
        const std::shared_ptr<WebBrowser> live = propio.lock();
        if (live && !a.empty()) live->getClient().loadAuthorizedUrls(a[0]);
    });
}

void SistemaVentanas::lanzarPartidaWeb(const std::vector<std::string>& argumentos) {
    if (!juego || juego->getEstado() != estadoJuego::ESPERANDO_SESION || argumentos.empty()) return;
    // The ticket comes from a page: one that cannot be deciphered or read is refused, and the
    // program goes on waiting for a match. Its reader's errors never hold a deciphered value.
    std::optional<OnlineLaunchTicket> ticket;
    try {
        ticket.emplace(OnlineLaunchTicket::fromJson(argumentos[0],
                                                    decrypterTickets ? decrypterTickets : decrypterTicketsInstalacion()));
    } catch (const std::exception& error) {
        anotarDiagnostico(std::string("Launch ticket refused: ") + error.what());
        return;
    }
    std::optional<OnlineLaunchParams> params = checkedLaunchParams(*ticket);
    if (!params) {
        // Never the ticket's values: the password is among them.
        anotarDiagnostico("Launch ticket refused: a port or id out of range");
        return;
    }
    // The model thread takes the parameters when it wakes; a later ticket replaces them.
    JuegoBillar* manager = juego;
    juego->senalInicioSesion.activar([manager, p = std::move(*params)] { manager->parametrosLanzamiento = p; });
}

void SistemaVentanas::guardarPerfilWeb(const std::vector<std::string>& argumentos) {
    if (argumentos.empty()) return;
    JsonStore perfilJson;
    if (!perfilJson.loadFromText(argumentos[0], std::wstring())) return;
    const std::uint32_t uid = perfilJson.getUInt("uid");
    const std::uint32_t pubUid = perfilJson.getUInt("pub_uid");
    // Without an account's id there is no profile to keep (every such message would otherwise
    // add another profile with the file "online_0.ply").
    if (!juego || uid == 0) return;
    Jugador* perfil = nullptr;
    std::wstring archivo;
    {
        std::lock_guard lock(juego->cerrojoSala);
        if (juego->catalogoJugadores) perfil = ListaJugadores::porUid(*juego->catalogoJugadores, uid);
        if (!perfil) {
            auto nuevo = std::make_unique<Jugador>("", "", "", 0, "", "", true, uid, pubUid, false);
            const std::filesystem::path ruta = profilesFolder / ("online_" + std::to_string(uid) + ".ply");
            platform::decodeUtf8(ruta.string(), archivo);
            perfil = nuevo.get();
            if (juego->catalogoJugadores) {
                ListaJugadores::agregar(*juego->catalogoJugadores, std::move(nuevo));
            } else {
                juego->usuariosPropios.push_back(std::move(nuevo));
            }
        }
        perfil->name = profileText(perfilJson.getString("name"));
        perfil->setSurname(profileText(perfilJson.getString("surname")));
        perfil->setNickname(profileText(perfilJson.getString("nickname")));
        perfil->setNameDisplayMode(perfilJson.getInt("nameDisplayMode", false, 0));
        // Both reach file names and markup: a country code is two letters, a digest [0-9a-z].
        perfil->setNationality(checkedCode(perfilJson.getString("nationality"), 2, true));
        perfil->setAvatarHash(checkedCode(perfilJson.getString("avatarHash"), 0, false));
        perfil->setPubUid(pubUid);
        perfil->guardarPerfil(archivo);
    }
    if (webUiEnabled() && pantallaWebBrowser) pantallaWebBrowser->hide();
    if (auto* editor = dynamic_cast<EditorPerfil*>(pantallaCrearJugador))
        editor->editProfile(pantallaWebBrowser, pantallaWebBrowser, false, perfil);
}

void SistemaVentanas::iniciarProgramaYCerrar(const char* ajuste, const char* programa) {
    const std::string archivo = platform::programFile(textSetting(ajuste, programa));
    const std::filesystem::path carpeta = installFolder.empty() ? platform::programFolder() : std::filesystem::path(installFolder);
    const std::string ruta = (carpeta / archivo).string();
    if (startProgram(ruta)) {
        platform::postCloseMessage();
        return;
    }
    // The game goes on: the player is told, and can still use the menu.
    GUIMessageBox::showText("Unable to start " + ruta);
}

// ---- the page calls ---------------------------------------------------------------------------

void SistemaVentanas::llamarPagina(const std::string& codigo) {
    const std::shared_ptr<WebBrowser> browser = navegador.lock();
    if (!browser) return;
    if (WebBrowserHost* host = browser->getHost()) host->executeJavaScript(codigo);
}

void SistemaVentanas::irAInicio() {
    const std::shared_ptr<WebBrowser> browser = navegador.lock();
    if (!browser) return;
    if (WebBrowserHost* host = browser->getHost()) host->loadUrl(paginaInicio(true));
}

void SistemaVentanas::fijarEscalaNavegador(float escala) {
    escalaNavegador = escala;
    const std::shared_ptr<WebBrowser> browser = navegador.lock();
    if (!browser) return;
    if (WebBrowserHost* host = browser->getHost()) host->setZoomLevel(static_cast<double>(escala));
}

void SistemaVentanas::gameLoadingStatus(const std::string& texto) {
    if (texto.empty())
        llamarPagina("stopGameLoad(0);");
    else
        llamarPagina("gameLoadingStatus(" + javaScriptString(texto) + ");");
}

void SistemaVentanas::abortGameLoad() { llamarPagina("stopGameLoad(0);"); }

void SistemaVentanas::showUserReportingWindow(std::int32_t idUsuario) {
    const std::shared_ptr<WebBrowser> browser = navegador.lock();
    if (!browser || !browser->getHost()) return;
    if (webUiEnabled() && pantallaWebBrowser) pantallaWebBrowser->show(nullptr);
    const std::int32_t sala = juego ? juego->idSala : 0;
    llamarPagina("showUserReportingWindow(" + std::to_string(idUsuario) + ", " + std::to_string(sala) + ", true);");
}

// ---- the interface language ---------------------------------------------------------------------

void SistemaVentanas::cambiarIdioma(const std::string& codigo, JuegoBillar* manager, Vista* view, bool fallbackToEnglish) {
    std::string elegido;
    const std::size_t guion = codigo.find('-');
    if (hasUiLanguageFile(codigo)) {
        elegido = codigo;
    } else if (guion != std::string::npos && hasUiLanguageFile(codigo.substr(0, guion))) {
        elegido = codigo.substr(0, guion);
    } else if (fallbackToEnglish) {
        elegido = "en";
    } else {
        return;
    }
    currentLanguage = toLower(elegido);
    loadUiDictionary(UI_LANGUAGE_FOLDER);
    resolveDefaultFonts();
    // A window may add windows while it changes: walk by index.
    for (std::size_t i = 0; i < windowList.size(); ++i) windowList[i]->onLanguageChanged();
    retranslateAll();
    for (const auto& reglas : elementCatalogue().reglas) {
        try {
            reglas->cargarTextos();
        } catch (const std::exception& error) {
            anotarDiagnostico(std::string("Rules texts not reloaded: ") + std::string(error.what()));
        }
    }
    if (manager && manager->reglas) {
        bool enCatalogo = false;
        for (const auto& reglas : elementCatalogue().reglas) enCatalogo = enCatalogo || reglas.get() == manager->reglas;
        if (!enCatalogo) manager->reglas->cargarTextos();
    }
    if (view) view->cargarTextosMisc();
}

// ---- clipboard text -----------------------------------------------------------------------------

void SistemaVentanas::pegarTexto(const std::string& texto) { pasteIntoFocusedEditbox(texto); }

std::string SistemaVentanas::copiarSeleccion(bool cortar) { return copyFromFocusedEditbox(cortar); }

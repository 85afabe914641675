/*
 * Keeps spoken nicknames on disk and in memory. For each variant, prepareSpeechNick loads the file
 * that is already there, then starts a detached thread that asks vigente whether it is current
 * and, if not, has descargar fetch, check and swap in a new one. The threads hold the shared
 * Estado, not the cache object. Its cerrojo guards the map and the job count, while web requests
 * run outside it, so that locucion and entregar do not wait for the network.
 */
#include "render/SpeechNickCache.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "app/SoundSystem_interface.h"
#include "foundation/TextUtils.h"
#include "foundation/WebRequest.h"
#include "players/Jugador.h"
#include "rules/LocucionesReglas.h"
#include "rules/ReglasBillar.h"

namespace fs = std::filesystem;

namespace {

// What a job needs of its player: copied, so that the job never reaches a profile that is gone.
struct Apodo {
    std::string nickname;
    std::int32_t modo = 0;
    // Used only to turn away a player without a display name; the file path is worked out before
    // the job starts.
    std::string mostrado;
};

Apodo apodoDe(const Jugador& jugador) {
    return {jugador.getNickname(), jugador.getNameDisplayMode(), jugador.getNombreMostrado()};
}

// Numbers the temporary files across every cache in the process, so that two of its jobs for one
// recording do not write the same file.
std::atomic<std::uint64_t> contadorTemporales{0};

}  // namespace

struct SpeechNickCache::Estado {
    fs::path carpeta;
    SitioMiembros sitio;
    mutable std::mutex cerrojo;  // the speech lock: the cache and the job count
    mutable std::condition_variable sinTrabajos;
    std::map<std::string, std::map<int, std::shared_ptr<EventoSonido>>> cache;
    int trabajos = 0;

    WebRequestSettings ajustes() const {
        WebRequestSettings a = sitio.ajustesPeticion();
        a.maxBodyBytes = MAX_RECORDING_BYTES;
        return a;
    }

    // Written only in the constructor, before any job exists. The check of a temporary file calls
    // it without cerrojo, so it may run on several threads at once.
    CargadorGrabacion cargador;

    // The recording at `ruta` as a voice sound; null when it does not load or has no source.
    std::shared_ptr<EventoSonido> cargar(const fs::path& ruta) const {
        try {
            return cargador(ruta);
        } catch (const std::exception&) {
            return nullptr;
        }
    }

    bool vigente(const fs::path& ruta, const std::string& nickname) const;
    bool descargar(const Apodo& apodo, int variante, const fs::path& ruta);
};

// Compares ages rather than dates, so the site's clock and this machine's need not agree.
bool SpeechNickCache::Estado::vigente(const fs::path& ruta, const std::string& nickname) const {
    std::vector<std::uint8_t> cuerpo;
    if (!webRequest(sitio.host, std::string(TIMESTAMP_PATH) + "?name=" + urlEncode(nickname), cuerpo, "", sitio.puerto,
                    "application/json", ajustes()))
        return false;
    std::int64_t desdeCambio = 0;
    try {
        std::istringstream in(std::string(cuerpo.begin(), cuerpo.end()));
        boost::property_tree::ptree documento;
        boost::property_tree::read_json(in, documento);
        desdeCambio = documento.get<std::int64_t>("tmp_offset");
    } catch (const std::exception&) {
        // Not JSON, or no integer "tmp_offset": as a failed question, the file is downloaded.
        return false;
    }
    // A file whose write time cannot be read counts as outdated.
    std::error_code error;
    const auto escrito = fs::last_write_time(ruta, error);
    if (error) return false;
    const auto edad = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now() - std::chrono::file_clock::to_sys(escrito));
    // Both are seconds before now. With a file written 300 s ago, an offset of 500 means the
    // site's change came first and the file is current; an offset of 200 means the recording
    // changed after the file was written.
    return desdeCambio >= edad.count();
}

bool SpeechNickCache::Estado::descargar(const Apodo& apodo, int variante, const fs::path& ruta) {
    // The path already carries a query, so each parameter is joined with "&".
    const std::string camino = std::string(DOWNLOAD_PATH) + "&nick=" + urlEncode(apodo.nickname) +
                               "&dispName=" + std::to_string(apodo.modo) + "&type=" + std::to_string(variante);
    std::vector<std::uint8_t> cuerpo;
    if (!webRequest(sitio.host, camino, cuerpo, "", sitio.puerto, "audio/ogg", ajustes()) || cuerpo.empty())
        return false;

    // Written beside the recording under a name of this process and job, checked to decode,
    // then renamed over it: a reader never finds half a recording or a damaged one.
    fs::path temporal = ruta;
    temporal += ".part" + std::to_string(contadorTemporales.fetch_add(1)) + ".ogg";
    {
        // The enclosing block closes the stream before cargar opens the file by its name.
        std::ofstream out(temporal, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(cuerpo.data()), static_cast<std::streamsize>(cuerpo.size()));
        // A failed open shows up here as well as a failed write, since the stream keeps its error
        // state.
        if (!out.flush()) {
            std::error_code ignorado;
            fs::remove(temporal, ignorado);
            return false;
        }
    }
    std::error_code error;
    const bool decodifica = cargar(temporal) != nullptr;
    if (!decodifica) {
        fs::remove(temporal, error);
        return false;
    }

    // The rename and the cache entry share one lock, so two jobs of this cache finishing together
    // cannot leave one's file on disk beside the other's sound in memory.
    std::lock_guard<std::mutex> guard(cerrojo);
    fs::rename(temporal, ruta, error);
    if (error) {
        fs::remove(temporal, error);
        return false;
    }
    std::shared_ptr<EventoSonido> sonido = cargar(ruta);
    if (!sonido) return false;
    cache[apodo.nickname][variante] = std::move(sonido);
    return true;
}

SpeechNickCache::SpeechNickCache(fs::path carpeta, SitioMiembros sitio, CargadorGrabacion cargador)
    : estado_(std::make_shared<Estado>()) {
    estado_->carpeta = std::move(carpeta);
    estado_->sitio = std::move(sitio);
    // The default loader turns a sound without a source into null, so that such a recording is
    // neither cached nor renamed into place.
    estado_->cargador = cargador ? std::move(cargador) : [](const fs::path& ruta) -> std::shared_ptr<EventoSonido> {
        std::shared_ptr<EventoSonido> sonido = LocucionesReglas::instancia().cargarArchivo(utf8ToWide(ruta.string()));
        return sonido && shellSoundSystem().hasSource(*sonido) ? sonido : nullptr;
    };
}

// Does not wait for running jobs: they may still download and rename files afterwards.
SpeechNickCache::~SpeechNickCache() = default;

std::string SpeechNickCache::nombreArchivo(const std::string& nombreMostrado) {
    // Bytes from 0x80 up pass as plain, so an accented UTF-8 name is kept as it stands; the limit
    // counts bytes, not letters.
    bool llano = !nombreMostrado.empty() && nombreMostrado.size() <= MAX_PLAIN_NAME_BYTES &&
                 nombreMostrado.find("..") == std::string::npos;
    for (const unsigned char c : nombreMostrado)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '%') llano = false;
    if (llano) return nombreMostrado;
    // Refusing "%" in plain names keeps the two forms apart: "a/b" becomes "a%2Fb", while a name
    // that already reads "a%2Fb" becomes "a%252Fb".
    std::string codificado;
    // Room for "%", two hexadecimal digits and the terminator.
    char byte[4];
    for (const unsigned char c : nombreMostrado) {
        const bool seguro = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                            c == '_' || c == ' ';
        if (seguro) {
            codificado += static_cast<char>(c);
        } else {
            std::snprintf(byte, sizeof byte, "%%%02X", c);
            codificado += byte;
        }
    }
    return codificado;
}

fs::path SpeechNickCache::rutaArchivo(const Jugador& jugador, int variante) const {
    return estado_->carpeta / (nombreArchivo(jugador.getNombreMostrado()) + (variante == 0 ? ".ogg" : "_p.ogg"));
}

void SpeechNickCache::prepareSpeechNick(const Jugador& jugador) {
    const Apodo apodo = apodoDe(jugador);
    if (apodo.nickname.empty() || apodo.mostrado.empty()) return;
    for (int variante = 0; variante < 2; ++variante) {
        const fs::path ruta = rutaArchivo(jugador, variante);
        std::error_code error;
        const bool existe = fs::is_regular_file(ruta, error);
        if (existe) {
            // Even an outdated recording is cached here; it serves until the job replaces it.
            std::lock_guard<std::mutex> guard(estado_->cerrojo);
            if (std::shared_ptr<EventoSonido> sonido = estado_->cargar(ruta))
                estado_->cache[apodo.nickname][variante] = std::move(sonido);
        }
        {
            std::lock_guard<std::mutex> guard(estado_->cerrojo);
            // Counted before the thread starts, so that esperarTrabajos called straight afterwards
            // does not see 0 with this job still to run.
            ++estado_->trabajos;
        }
        // The job: a missing or outdated file is downloaded again.
        std::thread([estado = estado_, apodo, variante, ruta, existe] {
            try {
                // An unanswered question reads as outdated and leads to a download; if the request
                // for that fails too, the old file and sound stay.
                if (!existe || !estado->vigente(ruta, apodo.nickname)) estado->descargar(apodo, variante, ruta);
            } catch (...) {
                // A job ends quietly: the cache keeps what it had.
            }
            // Outside the try, so that a failed job lowers the count too and esperarTrabajos does
            // not wait for it in vain.
            std::lock_guard<std::mutex> guard(estado->cerrojo);
            --estado->trabajos;
            estado->sinTrabajos.notify_all();
        }).detach();
    }
}

bool SpeechNickCache::querySpeechNickTimestamp(const fs::path& ruta, const std::string& nickname) const {
    return estado_->vigente(ruta, nickname);
}

bool SpeechNickCache::downloadSpeechNick(const Jugador& jugador, int variante, const fs::path& ruta) {
    return estado_->descargar(apodoDe(jugador), variante, ruta);
}

// The caller shares ownership, so the sound stays alive when a job replaces the cache entry.
std::shared_ptr<EventoSonido> SpeechNickCache::locucion(const std::string& nickname, int variante) const {
    std::lock_guard<std::mutex> guard(estado_->cerrojo);
    const auto jugador = estado_->cache.find(nickname);
    if (jugador == estado_->cache.end()) return nullptr;
    const auto it = jugador->second.find(variante);
    return it == jugador->second.end() ? nullptr : it->second;
}

// The lock is held across registrarRecurso, which therefore must not call back into this cache:
// the mutex is not recursive.
void SpeechNickCache::entregar(ReglasBillar& reglas, std::int32_t lado, const std::string& nickname) const {
    std::lock_guard<std::mutex> guard(estado_->cerrojo);
    const auto jugador = estado_->cache.find(nickname);
    if (jugador == estado_->cache.end()) return;
    for (const auto& [variante, sonido] : jugador->second)
        if (sonido) reglas.registrarRecurso(sonido, lado, variante == 1);
}

bool SpeechNickCache::esperarTrabajos(int plazoMs) const {
    std::unique_lock<std::mutex> lock(estado_->cerrojo);
    // Waiting releases cerrojo, which the jobs need to lower the count. The condition is tested
    // first, so with no job running this returns at once.
    return estado_->sinTrabajos.wait_for(lock, std::chrono::milliseconds(plazoMs),
                                         [this] { return estado_->trabajos == 0; });
}

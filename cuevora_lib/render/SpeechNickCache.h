// The spoken names of online players: each player has two Ogg Vorbis recordings of its
// nickname (variant 0, plain, and variant 1, possessive) that the members site makes. They are
// kept in the speech folder under the player's display name + ".ogg" and + "_p.ogg", loaded at
// once when present, and checked in the background: a job per variant asks the site when its
// recording last changed and downloads it again when the file is older (or missing). The
// loaded recordings wait in the cache until the renderer hands them to the rules.
//
// Every change to the cache, and the hand-over, happen under the cache's lock (the renderer's
// speech lock). Jobs run detached on threads of their own and share the cache's state, so a job
// outliving the cache finds it still there; no exception leaves a job.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/InformeFatal.h"

class EventoSonido;
class Jugador;
class ReglasBillar;

class SpeechNickCache {
public:
    /// The freshness question: GET of this path + "?name=" + the URL-encoded nickname.
    static constexpr const char* TIMESTAMP_PATH = "/miniapps/getSpeechNickTimeMod.php";
    /// The download: GET of this path + "&nick=" + nickname + "&dispName=" + mode + "&type=" + variant.
    static constexpr const char* DOWNLOAD_PATH = "/index.php?r=speech/getNick";
    /// The largest recording accepted, in bytes.
    static constexpr std::size_t MAX_RECORDING_BYTES = 1u << 20;
    /// The longest display name used as a file name as it stands, in bytes.
    static constexpr std::size_t MAX_PLAIN_NAME_BYTES = 100;

    /// Loads a recording as a voice sound with the speech's reference distance (0.3); null when
    /// it does not load or has no source to play on. Called from the jobs' threads too.
    using CargadorGrabacion = std::function<std::shared_ptr<EventoSonido>(const std::filesystem::path&)>;

    /// A cache over the speech folder `carpeta`, asking `sitio` (HTTPS), loading through
    /// `cargador` (by default the referee's voice loader of the sound engine).
    SpeechNickCache(std::filesystem::path carpeta, SitioMiembros sitio, CargadorGrabacion cargador = {});
    ~SpeechNickCache();
    SpeechNickCache(const SpeechNickCache&) = delete;
    SpeechNickCache& operator=(const SpeechNickCache&) = delete;

    /// The file name of a display name's recording: the name itself when it is a plain file name
    /// (1 to MAX_PLAIN_NAME_BYTES bytes, no separator, "..", "%" or control character), else the
    /// name percent-encoded, so no recording lands outside the folder.
    static std::string nombreArchivo(const std::string& nombreMostrado);
    /// The recording of the player's `variante` (0 or 1) in the speech folder.
    std::filesystem::path rutaArchivo(const Jugador& jugador, int variante) const;

    /// Loads the player's recordings that exist into the cache and starts one background job
    /// per variant. Nothing for a player without nickname or display name. The caller decides
    /// whether an online match runs.
    void prepareSpeechNick(const Jugador& jugador);
    /// True when the file at `ruta` is at least as new as the site's recording of `nickname`.
    /// A failed request or a reply without an integer "tmp_offset" gives false.
    bool querySpeechNickTimestamp(const std::filesystem::path& ruta, const std::string& nickname) const;
    /// Downloads the recording of the player's `variante` to `ruta` (through a temporary file,
    /// renamed when it is whole and decodes) and stores it in the cache. False, with the file
    /// and the cache unchanged, when the request fails, the reply is empty or too large, or
    /// the recording does not decode.
    bool downloadSpeechNick(const Jugador& jugador, int variante, const std::filesystem::path& ruta);

    /// The cached recording of `nickname`'s `variante`; null when there is none.
    std::shared_ptr<EventoSonido> locucion(const std::string& nickname, int variante) const;
    /// The hand-over: gives the rules `nickname`'s cached recordings as side `lado`'s spoken name
    /// (variant 0 plain, variant 1 possessive). Sides whose recordings are missing keep theirs.
    void entregar(ReglasBillar& reglas, std::int32_t lado, const std::string& nickname) const;
    /// Waits until no job runs, at most `plazoMs`; true when none runs.
    bool esperarTrabajos(int plazoMs) const;

    struct Estado;

private:
    std::shared_ptr<Estado> estado_;
};

// Silent stand-ins for the sound engine and the game's sound controller, used by the program
// until the sound library installs the real ones, and by tests that check what the shell and
// the window ask of sound. They play nothing and keep a record of every call (the oldest
// entries dropped beyond `limite`, so that a long run stays small).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/ControlSonido_interface.h"
#include "app/SoundSystem_interface.h"
#include "foundation/EventoTurno.h"

class SoundSystemGrabador : public SoundSystem_interface {
public:
    /// One call, in order: "load", "gain", "play" or "playAt".
    struct Llamada {
        std::string tipo;
        std::wstring ruta;           ///< load: the path; gain and play: the path the sound was loaded from
        bool streamed = false;       ///< load
        float distancia = 0.0f;      ///< load: reference distance
        bool sinAtenuacion = false;  ///< load
        std::string factor;          ///< gain: the factor's name
        float valor = 0.0f;          ///< gain: the factor; play: the gain
        std::array<float, 3> posicion{};  ///< playAt: where
        bool apagado = false;        ///< playAt: through the muffling filter
    };

    std::shared_ptr<EventoSonido> loadSoundEvent(const std::wstring& path, bool streamed, float referenceDistance,
                                                 bool noAttenuation) override;
    void setGainFactor(EventoSonido& sonido, const std::string& name, float value) override;
    void playEvent(EventoSonido& sonido, float gain) override;
    /// A stand-in sound has a source; it plays while the test says so (marcarSonando).
    bool hasSource(const EventoSonido& sonido) override;
    bool isPlaying(const EventoSonido& sonido) override;
    void playAt(EventoSonido& sonido, const std::array<float, 3>& position, float gain, float referenceDistance,
                bool muffled) override;
    /// Marks `sonido` as playing or not.
    void marcarSonando(const EventoSonido& sonido, bool sonando);

    /// A copy of the calls so far.
    std::vector<Llamada> llamadas() const;

    static constexpr std::size_t limite = 4096;

private:
    void anotar(Llamada llamada);
    std::wstring rutaDe(const EventoSonido& sonido) const;

    mutable std::mutex cerrojo_;
    std::vector<Llamada> llamadas_;
    // Each stand-in sound is a small block that holds its path; the handed-out pointer names it.
    std::vector<std::shared_ptr<std::wstring>> sonidos_;
    std::vector<const EventoSonido*> sonando_;
};

class ControlSonidoGrabador : public ControlSonido_interface {
public:
    /// One played event with its frame time.
    struct Reproduccion {
        EventoTurno evento;
        std::uint32_t t = 0;
    };

    ~ControlSonidoGrabador() override { cerrar(); }

    void playEventSound(const EventoTurno& evento, std::uint32_t t) override;
    void applyVolumes(const float* volumenes) override;
    void setBallHitSounds(const std::string& ruta, int copias, int nivel) override;
    void setRollingSounds(const std::string& ruta, int copias) override;
    void setCushionResponse(float multiplicador, const std::array<float, 4>& bajo,
                            const std::array<float, 4>& alto) override;
    void clearBallSounds() override;
    void stopCurrentSpeech() override;
    void fadeOutMusic(std::uint32_t ms) override;
    void startMenuMusic() override;
    /// Kept as "playSpeechNick(<jugador>)".
    void playSpeechNick(std::int32_t jugador) override;
    void stopMenuMusic() override;
    void startLoadingMusic() override;
    void stopLoadingMusic() override;
    /// Keeps the level and the factor's name.
    void setMenuMusicLevel(const std::string& ganancia, float nivel) override;

    /// A copy of the events played so far.
    std::vector<Reproduccion> reproducciones() const;
    /// The other calls so far, by name ("applyVolumes", "setBallHitSounds" ...), in order.
    std::vector<std::string> llamadas() const;
    /// The volumes of the last applyVolumes (zeros before any).
    std::array<float, NUM_VOLUMENES_SONIDO> volumenes() const;
    /// A sound list as last set: the file and the number of copies.
    struct ListaSonido {
        std::string ruta;
        int copias = 0;
        bool operator==(const ListaSonido&) const = default;
    };
    /// The ball-hit lists by strength and the rolling list (emptied by clearBallSounds).
    std::map<int, ListaSonido> golpesBolas() const;
    ListaSonido rodadura() const;
    /// The name of the last menu-music gain factor set.
    std::string gananciaMusicaMenu() const;

    static constexpr std::size_t limite = 4096;

private:
    void anotar(const char* llamada);

    mutable std::mutex cerrojo_;
    std::vector<Reproduccion> reproducciones_;
    std::vector<std::string> llamadas_;
    std::array<float, NUM_VOLUMENES_SONIDO> volumenes_{};
    std::string gananciaMusicaMenu_;
    std::map<int, ListaSonido> golpesBolas_;
    ListaSonido rodadura_;
};

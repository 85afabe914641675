#include "sound/SoundHooks.h"

#include "sound/ControlSonido.h"
#include "sound/SoundSystem.h"

#include "app/SoundSystem_interface.h"
#include "foundation/DefinicionSonido.h"
#include "foundation/SonidosReplay.h"
#include "foundation/TextUtils.h"
#include "rules/CargadorVoz.h"
#include "rules/LocucionesReglas.h"

#include <AL/al.h>

#include <atomic>

namespace {

std::atomic<SoundSystem*> hookedEngine{nullptr};

// Distance factors of sounds heard without attenuation.
constexpr float UNATTENUATED_REFERENCE_DISTANCE = 1.0f;
constexpr float ENGINE_VOICE_ROLLOFF = 1.0f;

// The referee's speech as voice sounds of the engine.
class CargadorVozMotor : public CargadorVoz {
public:
    explicit CargadorVozMotor(SoundSystem& engine) : engine_(engine) {}

    std::shared_ptr<EventoSonido> loadVoiceSound(const std::wstring& ruta, int, float distanciaReferencia,
                                                 float rolloff) override {
        std::shared_ptr<EventoSonido> sonido;
        engine_.loadVoiceSound(sonido, ruta, distanciaReferencia);
        if (sonido->hasSource() && rolloff != ENGINE_VOICE_ROLLOFF) {
            alSourcef(sonido->source(), AL_ROLLOFF_FACTOR, rolloff);
            alGetError();
        }
        return sonido;
    }

private:
    SoundSystem& engine_;
};

// Replays' own copies of sounds: game sounds loaded whole, their stored fields read and written
// as they are (the second parameter is the event's pitch, the path its name).
class SonidosReplayMotor : public SonidosReplay {
public:
    explicit SonidosReplayMotor(SoundSystem& engine) : engine_(engine) {}

    std::shared_ptr<EventoSonido> cargarSonido(const std::string& ruta, float distanciaReferencia) override {
        std::shared_ptr<EventoSonido> sonido;
        engine_.loadSound(sonido, ruta, false, distanciaReferencia);
        return sonido;
    }

    CamposEventoSonido leerCampos(const EventoSonido& evento) const override {
        CamposEventoSonido campos;
        campos.bucle = evento.loop ? 1 : 0;
        campos.distanciaReferencia = evento.refDist;
        campos.posicion = evento.position;
        campos.parametro2 = evento.pitch;
        campos.ruta = evento.name.substr(0, CamposEventoSonido::MAX_RUTA);
        return campos;
    }

    void escribirCampos(EventoSonido& evento, const CamposEventoSonido& campos) override {
        evento.loop = campos.bucle != 0;
        evento.refDist = campos.distanciaReferencia;
        evento.position = campos.posicion;
        evento.pitch = campos.parametro2;
        evento.name = campos.ruta.substr(0, EventoSonido::MAX_NAME_BYTES);
    }

    void liberarSonido(EventoSonido& evento) override { engine_.releaseEvent(evento); }

private:
    SoundSystem& engine_;
};

// A sound definition's sound: positional with the sounds' reverb when ambiented, else heard
// without attenuation and without reverb; then its initial level and pitch.
std::shared_ptr<EventoSonido> cargarDefinicion(SoundSystem& engine, const std::wstring& ruta,
                                               const DefinicionSonido& definicion) {
    std::shared_ptr<EventoSonido> sonido;
    if (definicion.ambiented)
        engine.loadSound(sonido, wideToUtf8(ruta), definicion.streamed, definicion.refDist);
    else
        engine.loadSoundEvent(sonido, ruta, definicion.streamed, UNATTENUATED_REFERENCE_DISTANCE, true);
    sonido->setGainFactor("cargaIni", definicion.volume);
    sonido->pitch = definicion.pitch;
    return sonido;
}

// The engine as the shell, the main window and the GUI see it.
class SoundSystemShell : public SoundSystem_interface {
public:
    explicit SoundSystemShell(SoundSystem& engine) : engine_(engine) {}

    std::shared_ptr<EventoSonido> loadSoundEvent(const std::wstring& path, bool streamed, float referenceDistance,
                                                 bool noAttenuation) override {
        std::shared_ptr<EventoSonido> sonido;
        engine_.loadSoundEvent(sonido, path, streamed, referenceDistance, noAttenuation);
        return sonido;
    }
    void setGainFactor(EventoSonido& sonido, const std::string& name, float value) override {
        sonido.setGainFactor(name, value);
    }
    void playEvent(EventoSonido& sonido, float gain) override {
        sonido.stop();
        engine_.playEvent(sonido, std::nullopt, 1.0f, gain);
    }
    void setListener(const std::array<float, 3>& position, const std::array<float, 6>& orientation) override {
        engine_.setListener(position, orientation);
    }
    bool hasSource(const EventoSonido& sonido) override { return sonido.hasSource(); }
    bool isPlaying(const EventoSonido& sonido) override {
        if (!sonido.hasSource()) return false;
        if (sonido.loop.load()) return true;
        ALint estado = 0;
        alGetSourcei(sonido.source(), AL_SOURCE_STATE, &estado);
        return estado == AL_PLAYING;
    }
    void playAt(EventoSonido& sonido, const std::array<float, 3>& position, float gain, float referenceDistance,
                bool muffled) override {
        if (sonido.hasSource()) alSourcef(sonido.source(), AL_REFERENCE_DISTANCE, referenceDistance);
        sonido.stop();
        engine_.setMuffled(sonido, muffled);
        engine_.playEvent(sonido, position, 1.0f, gain);
    }

private:
    SoundSystem& engine_;
};

}  // namespace

void installSoundHooks(SoundSystem& engine) {
    hookedEngine = &engine;
    instalarCargadorSonidos([&engine](const std::wstring& ruta, const DefinicionSonido& definicion) {
        return cargarDefinicion(engine, ruta, definicion);
    });
    LocucionesReglas::instancia().instalarCargador(std::make_shared<CargadorVozMotor>(engine));
    instalarSonidosReplay(std::make_shared<SonidosReplayMotor>(engine));
    // Never destroyed: the shell may hold the engine until the process ends.
    static SoundSystemShell* const shell = new SoundSystemShell(engine);
    installSoundSystem(shell);
}

void shutdownSound() {
    // The fade threads first: they change the music's sounds until they end.
    stopFadeThreads();
    installSoundSystem(nullptr);
    instalarCargadorSonidos({});
    LocucionesReglas::instancia().instalarCargador(nullptr);
    instalarSonidosReplay(nullptr);
    // The device is closed too: left open, the sound library finds it at its own end.
    if (SoundSystem* engine = hookedEngine.exchange(nullptr)) engine->shutDown();
}

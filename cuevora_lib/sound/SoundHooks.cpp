#include "sound/SoundHooks.h"

#include "sound/SoundSystem.h"

#include "foundation/DefinicionSonido.h"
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

}  // namespace

void installSoundHooks(SoundSystem& engine) {
    hookedEngine = &engine;
    instalarCargadorSonidos([&engine](const std::wstring& ruta, const DefinicionSonido& definicion) {
        return cargarDefinicion(engine, ruta, definicion);
    });
    LocucionesReglas::instancia().instalarCargador(std::make_shared<CargadorVozMotor>(engine));
}

void shutdownSound() {
    instalarCargadorSonidos({});
    LocucionesReglas::instancia().instalarCargador(nullptr);
    if (SoundSystem* engine = hookedEngine.exchange(nullptr)) engine->stopStreaming();
}

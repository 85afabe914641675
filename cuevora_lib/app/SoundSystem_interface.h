// What the shell and the main window ask of the process-wide sound engine: loading a sound
// event, naming a gain factor on it and playing it. The sound library implements it and installs
// its engine with installSoundSystem; until then a silent stand-in that keeps a record of every
// call answers (SonidoGrabado.h).
#pragma once

#include <memory>
#include <string>

class EventoSonido;

class SoundSystem_interface {
public:
    virtual ~SoundSystem_interface() = default;

    /// Loads a sound file (a game path, "..\data\sound\..."): `streamed` for ".ogs" streams,
    /// `referenceDistance` in metres, `noAttenuation` for sounds heard the same everywhere.
    /// Throws std::runtime_error on a file that cannot be read or played.
    virtual std::shared_ptr<EventoSonido> loadSoundEvent(const std::wstring& path, bool streamed,
                                                         float referenceDistance, bool noAttenuation) = 0;
    /// Sets the gain factor `name` of `sonido` (the empty name is a name like any other); the
    /// sound plays at the product of its factors.
    virtual void setGainFactor(EventoSonido& sonido, const std::string& name, float value) = 0;
    /// Plays `sonido` from its start without a position, at `gain`; nothing while sound is off.
    virtual void playEvent(EventoSonido& sonido, float gain) = 0;
};

/// The process-wide sound engine: the installed one, else the silent stand-in.
SoundSystem_interface& soundSystem();

/// Installs `engine` as the process-wide sound engine (the caller keeps it alive for the run);
/// null puts the stand-in back.
void installSoundSystem(SoundSystem_interface* engine);

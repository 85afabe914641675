// What the shell, the main window, the renderer and the GUI ask of the process-wide sound engine:
// loading a sound event, naming a gain factor on it, playing it and placing the listener. The
// sound library implements it over its engine and installs it with installSoundSystem when the
// engine starts; until then (and in tests of the shell) a silent stand-in that keeps a record of
// every call answers (SonidoGrabado.h). The engine's own accessor belongs to the sound library; this one is
// shellSoundSystem.
#pragma once

#include <array>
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
    /// Plays `sonido` from its start (stopping it first) without a position, at `gain` and
    /// pitch 1; nothing while sound is off.
    virtual void playEvent(EventoSonido& sonido, float gain) = 0;
    /// Places the listener at `position` (metres) with the "at" and "up" vectors in
    /// `orientation`; nothing while sound is off.
    virtual void setListener(const std::array<float, 3>& /*position*/, const std::array<float, 6>& /*orientation*/) {}
    /// Whether `sonido` has a source to play on (a speech item without one lasts its offset).
    virtual bool hasSource(const EventoSonido& /*sonido*/) { return false; }
    /// Whether `sonido` is still heard: its source plays, or it repeats.
    virtual bool isPlaying(const EventoSonido& /*sonido*/) { return false; }
    /// Plays `sonido` at `position` (metres) with `gain` and reference distance
    /// `referenceDistance` (metres); `muffled` sends its direct path and its reverb send through
    /// the muffling filter (a source behind the listener). Nothing while sound is off.
    virtual void playAt(EventoSonido& sonido, const std::array<float, 3>& /*position*/, float gain,
                        float /*referenceDistance*/, bool /*muffled*/) {
        playEvent(sonido, gain);
    }
};

/// The process-wide sound engine as the shell sees it: the installed one, else the silent
/// stand-in.
SoundSystem_interface& shellSoundSystem();

/// Installs `engine` as the process-wide sound engine (the caller keeps it alive for the run);
/// null puts the stand-in back.
void installSoundSystem(SoundSystem_interface* engine);

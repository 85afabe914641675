// The engine's loaders for the libraries below it: the content's sound definitions (surface
// types, venues), the referee's speech, the replays' sound services and the shell's view of the
// engine (app/SoundSystem_interface.h). They are installed when
// the engine starts and removed by the exit hook, which then ends the streaming thread, so that
// nothing loads through the engine or touches OpenAL while the program's statics are destroyed.
#pragma once

class SoundSystem;

/// Installs the sound-definition loader, the referee's voice loader, the replays' sound
/// services and the shell's sound system over `engine`; the voice loader at once loads the
/// referee's common entries.
void installSoundHooks(SoundSystem& engine);

/// The exit hook: ends the sound controllers' fade threads, removes the loaders and services
/// (the referee's entries are let go) and ends the streaming thread of the engine they were
/// installed over. A second call does nothing more.
void shutdownSound();

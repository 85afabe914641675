// The main loop of the Graphics thread. After the match manager is ready it repeats one pass:
// run the tasks other threads posted, then let the renderer take one window message and run the
// frame step (sound, per-frame callbacks, the view's update). A lost game-server connection
// reported by a task or a frame ends the match (or closes the connection) and the loop goes on;
// any other std::runtime_error ends the loop and stops the match manager with "Aborted".
#pragma once

#include <cstdint>

class Vista;

/// Runs the main loop of `vista` (the process's view when null) until the window quits, the
/// view's update reports the end, or a std::runtime_error aborts it; then tells the match
/// manager that the graphics side has ended (`JuegoBillar::abortar`).
void graphicsLoop(Vista* vista = nullptr);

/// The frame step's state of one loop: whether the loop is done, and whether a step is running
/// (the step does nothing when called from inside itself).
struct EstadoPasoFrame {
    bool done = false;
    bool inStep = false;
};

/// One frame step of `vista` (what the renderer runs once per pass): updates `estado.done` with
/// `quit`; unless done, told not to render, or already inside a step: plays the sounds that fell
/// due at the frame time, runs the per-frame callbacks in order, and ends the loop when the
/// view's update says so.
void graphicsLoopStep(Vista& vista, EstadoPasoFrame& estado, bool render, bool quit);

/// The frame time of `vista` in ms: while a replay is viewed, (shot index + 1) x position in
/// the shot from the replay cursor; otherwise the program clock.
std::uint32_t tiempoFrame(const Vista& vista);

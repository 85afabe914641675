/*
 * Runs a job once on a detached thread and then calls its completion callback, with failures of
 * either going to the diagnostic log.
 */
#include "gui/GUIConcurrentJob.h"

#include <iostream>
#include <stdexcept>
#include <thread>

#include "foundation/RegistroPrograma.h"
#include "render/GUIJobOnlineAvatarRetrieve_interface.h"

GUIConcurrentJob::GUIConcurrentJob() : id(siguienteIdTrabajo()) {}

int GUIConcurrentJob::start(std::function<void()> onFinished) {
    // The atomic exchange lets just one of several simultaneous callers through.
    if (started_.exchange(true)) throw std::logic_error("GUI job started twice");
    onFinished_ = std::move(onFinished);
    std::shared_ptr<GUIConcurrentJob> self = shared_from_this();
    try {
        std::thread([self] {
            // Nothing may escape a detached thread: a failing job just ends.
            try {
                self->jobState = running;
                self->run();
            } catch (const std::exception& error) {
                anotarDiagnostico("GUI job " + std::to_string(self->id) + ": " + error.what());
            } catch (...) {
                anotarDiagnostico("GUI job " + std::to_string(self->id) + ": unknown error");
            }
            // Set before the callback, which therefore sees a finished job. A run that threw also
            // ends here, so this state does not mean success.
            self->jobState = finished;
            try {
                if (self->onFinished_) self->onFinished_();
            } catch (...) {
                anotarDiagnostico("GUI job " + std::to_string(self->id) + ": completion failed");
            }
        }).detach();
    } catch (...) {
        // No thread came into being, so the job may be started again.
        started_ = false;
        throw;
    }
    return id;
}

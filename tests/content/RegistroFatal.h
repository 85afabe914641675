// Records the fatal errors of a test instead of ending the process: loaders on any thread report
// into it, and the reporter returns as it does when a second failure arrives.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "foundation/FatalError.h"

class RegistroFatal {
public:
    RegistroFatal()
        : previo_(installFatalErrorReporter([this](const std::string& mensaje) {
              std::lock_guard<std::mutex> guard(cerrojo_);
              mensajes_.push_back(mensaje);
          })) {}
    ~RegistroFatal() { installFatalErrorReporter(previo_); }
    RegistroFatal(const RegistroFatal&) = delete;
    RegistroFatal& operator=(const RegistroFatal&) = delete;

    /// Every message reported so far, in order.
    std::vector<std::string> mensajes() const {
        std::lock_guard<std::mutex> guard(cerrojo_);
        return mensajes_;
    }

private:
    mutable std::mutex cerrojo_;
    std::vector<std::string> mensajes_;
    FatalErrorReporter previo_;
};

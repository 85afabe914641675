// A launcher for tests of the local service: records every start it is asked for (program,
// arguments, working folder) and answers as the test chose, starting nothing. Header only:
// programs that use it link the service library.
#pragma once

#include "service/UserSessionLauncher.h"

#include <mutex>
#include <string>
#include <vector>

namespace cuevora::test {

/// One start as the launcher was asked for it.
struct ArranquePedido {
    std::string programa;
    std::vector<std::string> argumentos;
    std::string carpeta;

    bool operator==(const ArranquePedido&) const = default;
};

class LanzadorFalso : public UserSessionLauncher {
public:
    bool launch(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& workingFolder) override {
        std::lock_guard<std::mutex> lock(cerrojo_);
        pedidos_.push_back({program, arguments, workingFolder});
        return exito_;
    }

    /// What launch answers from now on (true at first).
    void responder(bool exito) {
        std::lock_guard<std::mutex> lock(cerrojo_);
        exito_ = exito;
    }
    /// Every start asked for so far, in order.
    std::vector<ArranquePedido> pedidos() const {
        std::lock_guard<std::mutex> lock(cerrojo_);
        return pedidos_;
    }

private:
    mutable std::mutex cerrojo_;
    std::vector<ArranquePedido> pedidos_;
    bool exito_ = true;
};

}  // namespace cuevora::test

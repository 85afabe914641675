#include "app/InformeFatal.h"

#include "foundation/FatalError.h"
#include "platform/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<bool> informando{false};

void informar(const std::string& mensaje) {
    if (informando.exchange(true)) return;
    std::fprintf(stderr, "%s\n", mensaje.c_str());
    platform::showMessageBox({"", mensaje, platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Error});
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

void instalarInformeFatal() { installFatalErrorReporter(informar); }

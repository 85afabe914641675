// SDL2's video started for the game's window: without a display that answers it does not start
// (SDL2 would fall back to a driver that shows nothing), and the reason names the display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/VideoSystem.h"

namespace {

// Sets an environment variable (or removes it) for the test, and puts the old value back.
class Entorno {
public:
    Entorno(const char* nombre, const char* valor) : nombre_(nombre) {
        if (const char* antes = std::getenv(nombre)) antes_ = antes;
        if (valor) ::setenv(nombre, valor, 1);
        else ::unsetenv(nombre);
    }
    ~Entorno() {
        if (antes_) ::setenv(nombre_, antes_->c_str(), 1);
        else ::unsetenv(nombre_);
    }

private:
    const char* nombre_;
    std::optional<std::string> antes_;
};

TEST(VideoSystem, WithoutADisplayNothingStartsAndTheReasonNamesTheDisplay) {
    platform::stopVideoSystem();
    Entorno driver("SDL_VIDEODRIVER", nullptr);
    Entorno wayland("WAYLAND_DISPLAY", nullptr);
    {
        Entorno display("DISPLAY", nullptr);
        std::string porque;
        EXPECT_FALSE(platform::startVideoSystem(&porque));
        EXPECT_NE(porque.find("No display is set"), std::string::npos) << porque;
        int ancho = 0, alto = 0;
        EXPECT_FALSE(platform::desktopSize(ancho, alto));
    }
    {
        // A display number no server holds.
        Entorno display("DISPLAY", ":6543");
        std::string porque;
        EXPECT_FALSE(platform::startVideoSystem(&porque));
        EXPECT_NE(porque.find("The display \":6543\" cannot be reached."), std::string::npos) << porque;
    }
    platform::stopVideoSystem();
}

}  // namespace

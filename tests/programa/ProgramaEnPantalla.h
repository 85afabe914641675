// The built offline program run as a player runs it: a copy of it in this test program's private
// content installation (so that "../data" is that copy's), started with a user account of the
// test's own (HOME and the XDG folders) on the tests' X display, its sound written by OpenAL
// Soft's wave writer to a file of the test's own. The test reads the program's window back from
// the screen, moves the pointer with XTest, measures the sound with sox and ends the program with
// Ctrl+C, as a player in a terminal would.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "app/GraphicsConfig.h"
#include "support/EntornoUsuario.h"
#include "support/WaveFileLevels.h"

struct _XDisplay;

namespace cuevora::test {

/// One captured window: 8-bit red, green and blue per pixel, rows from the top.
struct CapturaVentana {
    int ancho = 0;
    int alto = 0;
    std::vector<std::uint8_t> rgb;
    /// The pixel at (x, y) of the window, from its top left.
    std::array<std::uint8_t, 3> pixel(int x, int y) const;
    /// Pixels of the rectangle (x, y, ancho, alto) whose three channels all exceed `umbral`.
    int claros(int x, int y, int ancho, int alto, int umbral = 180) const;
    /// Pixels of the rectangle whose three channels are all below `umbral`.
    int oscuros(int x, int y, int ancho, int alto, int umbral = 80) const;
    /// Writes the capture as a PNG into the system's temporary folder (kept, for a failing
    /// test to point at); the file's path, empty when it could not be written.
    std::string guardarPng(const std::string& nombre) const;
};

class ProgramaEnPantalla {
public:
    /// Starts the program at `programa` (its copy in the private installation). With `ajustes`,
    /// the account's "gfx.ini" is those settings, written as the program writes them; without,
    /// the program makes its first-start file.
    explicit ProgramaEnPantalla(const std::filesystem::path& programa,
                                const std::optional<GraphicsConfig>& ajustes = std::nullopt);
    /// Ends the program (terminar) when it still runs.
    ~ProgramaEnPantalla();
    ProgramaEnPantalla(const ProgramaEnPantalla&) = delete;
    ProgramaEnPantalla& operator=(const ProgramaEnPantalla&) = delete;

    /// Waits until the program's window ("Cuevora") is on the screen; false after `plazo`.
    bool esperarVentana(std::chrono::seconds plazo);
    /// The program's window as it is on the screen now (empty when there is none).
    CapturaVentana capturar();
    /// Moves the pointer to (x, y) of the program's window.
    void moverPuntero(int x, int y);
    /// Seconds of sound the program has written so far.
    double segundosSonido() const;
    /// Waits until the program has written sound up to `segundos`; false after `plazo`.
    bool esperarSonido(double segundos, std::chrono::seconds plazo) const;
    /// Levels of the program's sound from `desde` to `hasta` seconds.
    OutputLevels sonido(double desde, double hasta) const;
    /// Sends Ctrl+C and waits (at most a minute, then kills it); the exit code, or -1 when it did
    /// not end by itself.
    int terminar();
    /// Whether the program is still running.
    bool enMarcha();

private:
    unsigned long ventana();

    EntornoUsuario cuenta_;
    TempDir sonido_;
    _XDisplay* display_ = nullptr;
    pid_t pid_ = -1;
    int salida_ = -1;
};

/// The built offline program copied once into this test program's private installation (its
/// bin folder), where "../data", "../lang" and "../datafiles" are the installation's.
std::filesystem::path programaOfflineInstalado();

}  // namespace cuevora::test

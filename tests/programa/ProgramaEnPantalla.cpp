#include "ProgramaEnPantalla.h"

#include "app/ArchivoGfx.h"
#include "support/TestSupport.h"
#include "support/XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <FreeImage.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace cuevora::test {

namespace {

using namespace std::chrono_literals;

// The first window under `padre` named `nombre`, searched depth first; 0 when there is none.
Window buscarVentana(Display* d, Window padre, const char* nombre) {
    char* suyo = nullptr;
    if (XFetchName(d, padre, &suyo) && suyo) {
        const bool es = std::strcmp(suyo, nombre) == 0;
        XFree(suyo);
        if (es) return padre;
    }
    Window raiz = 0, arriba = 0;
    Window* hijos = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, padre, &raiz, &arriba, &hijos, &n)) return 0;
    Window hallada = 0;
    for (unsigned int i = 0; i < n && !hallada; ++i) hallada = buscarVentana(d, hijos[i], nombre);
    if (hijos) XFree(hijos);
    return hallada;
}

// The process's environment with `cambios` put in (replacing variables of the same name).
std::vector<std::string> entorno(const std::map<std::string, std::string>& cambios) {
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (!cambios.count(v.substr(0, v.find('=')))) variables.push_back(v);
    }
    for (const auto& [nombre, valor] : cambios) variables.push_back(nombre + "=" + valor);
    return variables;
}

// A request the server refuses (a window that went away meanwhile, a rectangle off the screen)
// fails that request only; Xlib's own handler would end the test program.
int ignorarError(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::array<std::uint8_t, 3> CapturaVentana::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= ancho || y >= alto) return {0, 0, 0};
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(ancho) + static_cast<std::size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

int CapturaVentana::oscuros(int x, int y, int w, int h, int umbral) const {
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const auto p = pixel(i, j);
            if (p[0] < umbral && p[1] < umbral && p[2] < umbral) ++n;
        }
    return n;
}

int CapturaVentana::claros(int x, int y, int w, int h, int umbral) const {
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const auto p = pixel(i, j);
            if (p[0] > umbral && p[1] > umbral && p[2] > umbral) ++n;
        }
    return n;
}

std::string CapturaVentana::guardarPng(const std::string& nombre) const {
    if (ancho <= 0 || alto <= 0) return {};
    // FreeImage keeps rows bottom-up, in BGR order on little-endian machines.
    std::vector<std::uint8_t> bgr(rgb.size());
    for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x) {
            const auto p = pixel(x, y);
            const std::size_t k = (static_cast<std::size_t>(alto - 1 - y) * static_cast<std::size_t>(ancho) + static_cast<std::size_t>(x)) * 3;
            bgr[k] = p[2];
            bgr[k + 1] = p[1];
            bgr[k + 2] = p[0];
        }
    FIBITMAP* imagen = FreeImage_ConvertFromRawBits(bgr.data(), ancho, alto, ancho * 3, 24, FI_RGBA_RED_MASK,
                                                    FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
    const std::string ruta = (std::filesystem::temp_directory_path() / nombre).string();
    const bool hecho = imagen && FreeImage_Save(FIF_PNG, imagen, ruta.c_str(), PNG_DEFAULT);
    if (imagen) FreeImage_Unload(imagen);
    return hecho ? ruta : std::string();
}

std::filesystem::path programaOfflineInstalado() {
    static const std::filesystem::path copia = [] {
        const std::filesystem::path destino = contentDir() / "bin" / std::filesystem::path(OFFLINE_PROGRAM).filename();
        std::filesystem::copy_file(OFFLINE_PROGRAM, destino, std::filesystem::copy_options::overwrite_existing);
        return destino;
    }();
    return copia;
}

ProgramaEnPantalla::ProgramaEnPantalla(const std::filesystem::path& programa,
                                       const std::optional<GraphicsConfig>& ajustes) {
    const std::string pantalla = ensureXDisplay();
    display_ = XOpenDisplay(pantalla.c_str());
    if (!display_) throw std::runtime_error("cannot open the display " + pantalla);
    XSetErrorHandler(ignorarError);
    if (ajustes) {
        const std::filesystem::path ini = cuenta_.home() / ".config/Cuevora/settings/gfx.ini";
        std::filesystem::create_directories(ini.parent_path());
        if (!guardarGfxIni(*ajustes, ini.wstring())) throw std::runtime_error("cannot write " + ini.string());
    }
    const std::filesystem::path conf = sonido_.write(
        "alsoft.conf", "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\nfrequency = 44100\n[wave]\nfile = " +
                           (sonido_.path() / "salida.wav").string() + "\n");
    // The account's variables are already in this process's environment. In a sanitizer build
    // the program's leak checker is off (its other checks stay on): the libraries its window and
    // sound load (libdbus among them) keep allocations for the life of the process, which only
    // the test programs' own suppressions name.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string sinFugas = (asan && *asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0";
    const std::vector<std::string> variables = entorno(
        {{"DISPLAY", pantalla}, {"ALSOFT_CONF", conf.string()}, {"ALSOFT_DRIVERS", "wave"}, {"ASAN_OPTIONS", sinFugas}});
    std::vector<char*> envp;
    for (const std::string& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    const std::string ruta = programa.string();
    char* argv[] = {const_cast<char*>(ruta.c_str()), nullptr};
    if (::posix_spawn(&pid_, ruta.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        throw std::runtime_error("cannot start " + ruta);
}

ProgramaEnPantalla::~ProgramaEnPantalla() {
    if (pid_ > 0) terminar();
    if (display_) XCloseDisplay(display_);
}

unsigned long ProgramaEnPantalla::ventana() { return buscarVentana(display_, DefaultRootWindow(display_), "Cuevora"); }

bool ProgramaEnPantalla::enMarcha() {
    if (pid_ <= 0) return false;
    int estado = 0;
    if (::waitpid(pid_, &estado, WNOHANG) != pid_) return true;
    salida_ = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    pid_ = -1;
    return false;
}

bool ProgramaEnPantalla::esperarVentana(std::chrono::seconds plazo) {
    const auto limite = std::chrono::steady_clock::now() + plazo;
    while (std::chrono::steady_clock::now() < limite) {
        if (ventana() != 0) return true;
        if (!enMarcha()) return false;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

CapturaVentana ProgramaEnPantalla::capturar() {
    CapturaVentana c;
    const Window w = ventana();
    if (!w) return c;
    XWindowAttributes a{};
    XGetWindowAttributes(display_, w, &a);
    int x = 0, y = 0;
    Window hijo = 0;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &hijo);
    XWindowAttributes raiz{};
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &raiz);
    // From the screen, as the player sees it: the GL drawing is there. Only a window wholly on
    // the screen is read.
    if (x < 0 || y < 0 || a.width <= 0 || a.height <= 0 || x + a.width > raiz.width || y + a.height > raiz.height)
        return c;
    XImage* imagen = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(a.width),
                               static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!imagen) return c;
    c.ancho = a.width;
    c.alto = a.height;
    c.rgb.resize(static_cast<std::size_t>(c.ancho) * static_cast<std::size_t>(c.alto) * 3);
    for (int j = 0; j < c.alto; ++j)
        for (int i = 0; i < c.ancho; ++i) {
            const unsigned long p = XGetPixel(imagen, i, j);
            const std::size_t k = (static_cast<std::size_t>(j) * static_cast<std::size_t>(c.ancho) + static_cast<std::size_t>(i)) * 3;
            c.rgb[k] = static_cast<std::uint8_t>((p >> 16) & 0xff);
            c.rgb[k + 1] = static_cast<std::uint8_t>((p >> 8) & 0xff);
            c.rgb[k + 2] = static_cast<std::uint8_t>(p & 0xff);
        }
    XDestroyImage(imagen);
    return c;
}

void ProgramaEnPantalla::moverPuntero(int x, int y) {
    const Window w = ventana();
    if (!w) return;
    int rx = 0, ry = 0;
    Window hijo = 0;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), x, y, &rx, &ry, &hijo);
    XTestFakeMotionEvent(display_, -1, rx, ry, CurrentTime);
    XFlush(display_);
}

double ProgramaEnPantalla::segundosSonido() const { return waveFileSeconds(sonido_.path() / "salida.wav"); }

bool ProgramaEnPantalla::esperarSonido(double segundos, std::chrono::seconds plazo) const {
    const auto limite = std::chrono::steady_clock::now() + plazo;
    while (segundosSonido() < segundos) {
        if (std::chrono::steady_clock::now() >= limite) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

OutputLevels ProgramaEnPantalla::sonido(double desde, double hasta) const {
    return measureWaveFile(sonido_.path() / "salida.wav", desde, hasta);
}

int ProgramaEnPantalla::terminar() {
    if (pid_ <= 0) return salida_;
    ::kill(pid_, SIGINT);
    const auto limite = std::chrono::steady_clock::now() + 60s;
    while (enMarcha()) {
        if (std::chrono::steady_clock::now() >= limite) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            salida_ = -1;
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    return salida_;
}

}  // namespace cuevora::test

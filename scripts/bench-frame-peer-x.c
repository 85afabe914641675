/* The side-by-side frame benchmark's hands and eyes on its private X display: pointer and keys
 * through XTest, the screen read back with XGetImage. Built by scripts/bench-frame-peer.sh.
 *
 *   bench-frame-peer-x move X Y            pointer to (X, Y)
 *   bench-frame-peer-x click X Y [B]       pointer to (X, Y), press and release button B (1)
 *   bench-frame-peer-x button B down|up    press or release button B where the pointer is
 *   bench-frame-peer-x drag DX DY STEPS MS pointer moved by (DX, DY) in STEPS steps, MS apart
 *   bench-frame-peer-x key NAME [down|up]  key by its keysym name (Return, Escape, a, ...)
 *   bench-frame-peer-x type TEXT           the text's characters as key presses
 *   bench-frame-peer-x mean X Y W H        mean red, green and blue (0-255) of a screen region
 *   bench-frame-peer-x diff X Y W H MS     share (0-1) of the region's pixels that changed in MS
 *   bench-frame-peer-x wait-change X Y W H MS       until over 2 % of the region's pixels differ
 *                                                    from when it was called
 *   bench-frame-peer-x wait-still X Y W H STILL MS  until the region stays the same for STILL ms
 *   bench-frame-peer-x wait-mean X Y W H LO HI MS   until the region's mean grey level (0-255)
 *                                                    lies within LO to HI
 *   bench-frame-peer-x shot FILE           the whole screen as a PNG
 *   bench-frame-peer-x window NAME         0 when a window of that name is mapped, else 1
 *
 * The waits give up after MS milliseconds with exit code 3. The display is $DISPLAY. Exit code 0
 * on success, 2 on bad use, 1 when the display fails. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <FreeImage.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static Display* pantalla;

static void dormirMs(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

static int tecla(const char* nombre, int abajo, int arriba) {
    KeySym simbolo = XStringToKeysym(nombre);
    if (simbolo == NoSymbol) {
        fprintf(stderr, "unknown key %s\n", nombre);
        return 2;
    }
    KeyCode codigo = XKeysymToKeycode(pantalla, simbolo);
    if (codigo == 0) return 2;
    if (abajo) XTestFakeKeyEvent(pantalla, codigo, True, CurrentTime);
    XSync(pantalla, False);
    if (abajo && arriba) dormirMs(30);
    if (arriba) XTestFakeKeyEvent(pantalla, codigo, False, CurrentTime);
    XSync(pantalla, False);
    return 0;
}

static XImage* leer(int x, int y, int w, int h) {
    return XGetImage(pantalla, DefaultRootWindow(pantalla), x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
}

/* The pixel (x, y) of an image as 0xRRGGBB on the usual 24-bit TrueColor visual. */
static unsigned long pixel(XImage* imagen, int x, int y) { return XGetPixel(imagen, x, y) & 0xFFFFFFUL; }

static long ahoraMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* Share (0-1) of the pixels that differ between two images of the same region. */
static double distintos(XImage* a, XImage* b, int w, int h) {
    long n = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) n += pixel(a, i, j) != pixel(b, i, j);
    return (double)n / ((double)w * (double)h);
}

static double grisMedio(XImage* a, int w, int h) {
    double s = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            unsigned long p = pixel(a, i, j);
            s += 0.299 * (double)((p >> 16) & 255) + 0.587 * (double)((p >> 8) & 255) + 0.114 * (double)(p & 255);
        }
    return s / ((double)w * (double)h);
}

/* The three waits; 0 when the condition held in time, 3 when it did not, 1 on a read failure. */
static int esperar(const char* orden, int x, int y, int w, int h, double a, double b, long limite) {
    const long fin = ahoraMs() + limite;
    XImage* inicio = leer(x, y, w, h);
    if (!inicio) return 1;
    long quietoDesde = ahoraMs();
    int r = 3;
    while (ahoraMs() < fin) {
        dormirMs(100);
        XImage* ahora = leer(x, y, w, h);
        if (!ahora) break;
        if (strcmp(orden, "wait-change") == 0 && distintos(inicio, ahora, w, h) > 0.02) r = 0;
        if (strcmp(orden, "wait-mean") == 0) {
            double g = grisMedio(ahora, w, h);
            if (g >= a && g <= b) r = 0;
        }
        if (strcmp(orden, "wait-still") == 0) {
            if (distintos(inicio, ahora, w, h) > 0.0) quietoDesde = ahoraMs();
            else if (ahoraMs() - quietoDesde >= (long)a) r = 0;
        }
        if (strcmp(orden, "wait-change") == 0) {
            XDestroyImage(ahora);  /* compared with the region as it was at the call */
        } else {
            XDestroyImage(inicio);
            inicio = ahora;
        }
        if (r == 0) break;
    }
    XDestroyImage(inicio);
    return r;
}

static int buscarVentana(Window ventana, const char* nombre) {
    char* titulo = NULL;
    if (XFetchName(pantalla, ventana, &titulo) && titulo) {
        int igual = strcmp(titulo, nombre) == 0;
        XFree(titulo);
        XWindowAttributes a;
        if (igual && XGetWindowAttributes(pantalla, ventana, &a) && a.map_state == IsViewable) return 1;
    }
    Window raiz, padre, *hijos = NULL;
    unsigned n = 0;
    if (!XQueryTree(pantalla, ventana, &raiz, &padre, &hijos, &n)) return 0;
    int hallada = 0;
    for (unsigned i = 0; i < n && !hallada; ++i) hallada = buscarVentana(hijos[i], nombre);
    if (hijos) XFree(hijos);
    return hallada;
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    pantalla = XOpenDisplay(NULL);
    if (!pantalla) {
        fprintf(stderr, "cannot open display %s\n", getenv("DISPLAY") ? getenv("DISPLAY") : "(unset)");
        return 1;
    }
    const char* orden = argv[1];
    int r = 0;
    if (strcmp(orden, "move") == 0 && argc == 4) {
        XTestFakeMotionEvent(pantalla, -1, atoi(argv[2]), atoi(argv[3]), CurrentTime);
        XSync(pantalla, False);
    } else if (strcmp(orden, "click") == 0 && argc >= 4) {
        unsigned boton = argc > 4 ? (unsigned)atoi(argv[4]) : 1u;
        XTestFakeMotionEvent(pantalla, -1, atoi(argv[2]), atoi(argv[3]), CurrentTime);
        XSync(pantalla, False);
        dormirMs(60);
        XTestFakeButtonEvent(pantalla, boton, True, CurrentTime);
        XSync(pantalla, False);
        dormirMs(60);
        XTestFakeButtonEvent(pantalla, boton, False, CurrentTime);
        XSync(pantalla, False);
    } else if (strcmp(orden, "button") == 0 && argc == 4) {
        XTestFakeButtonEvent(pantalla, (unsigned)atoi(argv[2]), strcmp(argv[3], "down") == 0, CurrentTime);
        XSync(pantalla, False);
    } else if (strcmp(orden, "drag") == 0 && argc == 6) {
        int dx = atoi(argv[2]), dy = atoi(argv[3]), pasos = atoi(argv[4]);
        long ms = atol(argv[5]);
        if (pasos < 1) pasos = 1;
        int hechoX = 0, hechoY = 0;
        for (int i = 1; i <= pasos; ++i) {
            int x = dx * i / pasos, y = dy * i / pasos;
            XTestFakeRelativeMotionEvent(pantalla, x - hechoX, y - hechoY, CurrentTime);
            XSync(pantalla, False);
            hechoX = x;
            hechoY = y;
            dormirMs(ms);
        }
    } else if (strcmp(orden, "key") == 0 && argc >= 3) {
        int abajo = argc < 4 || strcmp(argv[3], "down") == 0;
        int arriba = argc < 4 || strcmp(argv[3], "up") == 0;
        r = tecla(argv[2], abajo, arriba);
    } else if (strcmp(orden, "type") == 0 && argc == 3) {
        for (const char* c = argv[2]; *c && r == 0; ++c) {
            char nombre[2] = {*c, 0};
            const char* n = *c == ' ' ? "space" : nombre;
            int mayuscula = *c >= 'A' && *c <= 'Z';
            if (mayuscula) tecla("Shift_L", 1, 0);
            r = tecla(n, 1, 1);
            if (mayuscula) tecla("Shift_L", 0, 1);
            dormirMs(40);
        }
    } else if ((strcmp(orden, "mean") == 0 && argc == 6) || (strcmp(orden, "diff") == 0 && argc == 7)) {
        int x = atoi(argv[2]), y = atoi(argv[3]), w = atoi(argv[4]), h = atoi(argv[5]);
        XImage* a = leer(x, y, w, h);
        if (!a) return 1;
        if (orden[0] == 'm') {
            double s[3] = {0, 0, 0};
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    unsigned long p = pixel(a, i, j);
                    s[0] += (double)((p >> 16) & 255);
                    s[1] += (double)((p >> 8) & 255);
                    s[2] += (double)(p & 255);
                }
            double n = (double)w * (double)h;
            printf("%.1f %.1f %.1f\n", s[0] / n, s[1] / n, s[2] / n);
        } else {
            dormirMs(atol(argv[6]));
            XImage* b = leer(x, y, w, h);
            if (!b) return 1;
            long cambiados = 0;
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) cambiados += pixel(a, i, j) != pixel(b, i, j);
            printf("%.4f\n", (double)cambiados / ((double)w * (double)h));
            XDestroyImage(b);
        }
        XDestroyImage(a);
    } else if ((strcmp(orden, "wait-change") == 0 && argc == 7) || (strcmp(orden, "wait-still") == 0 && argc == 8) ||
               (strcmp(orden, "wait-mean") == 0 && argc == 9)) {
        int x = atoi(argv[2]), y = atoi(argv[3]), w = atoi(argv[4]), h = atoi(argv[5]);
        double a = argc > 7 ? atof(argv[6]) : 0, b = argc > 8 ? atof(argv[7]) : 0;
        r = esperar(orden, x, y, w, h, a, b, atol(argv[argc - 1]));
    } else if (strcmp(orden, "shot") == 0 && argc == 3) {
        XWindowAttributes raiz;
        XGetWindowAttributes(pantalla, DefaultRootWindow(pantalla), &raiz);
        XImage* a = leer(0, 0, raiz.width, raiz.height);
        if (!a) return 1;
        FIBITMAP* png = FreeImage_Allocate(raiz.width, raiz.height, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                           FI_RGBA_BLUE_MASK);
        for (int j = 0; j < raiz.height; ++j)
            for (int i = 0; i < raiz.width; ++i) {
                unsigned long p = pixel(a, i, j);
                RGBQUAD c = {(BYTE)(p & 255), (BYTE)((p >> 8) & 255), (BYTE)((p >> 16) & 255), 255};
                FreeImage_SetPixelColor(png, (unsigned)i, (unsigned)(raiz.height - 1 - j), &c);
            }
        r = FreeImage_Save(FIF_PNG, png, argv[2], 0) ? 0 : 1;
        FreeImage_Unload(png);
        XDestroyImage(a);
    } else if (strcmp(orden, "window") == 0 && argc == 3) {
        r = buscarVentana(DefaultRootWindow(pantalla), argv[2]) ? 0 : 1;
    } else {
        r = 2;
    }
    XCloseDisplay(pantalla);
    return r;
}

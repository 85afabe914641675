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
 *   bench-frame-peer-x focus               the keyboard to the program's window (a program
 *                                          that left took the focus with it, and a window
 *                                          without it may take no input)
 *   bench-frame-peer-x bright X Y W H LEVEL  pixels of the region whose three channels reach LEVEL
 *   bench-frame-peer-x is SCENE            0 when the screen shows SCENE (below), else 4
 *   bench-frame-peer-x wait-is SCENE MS    until the screen shows SCENE
 *   bench-frame-peer-x stroke MS           Cuevora's mouse stroke at full strength (S held, the
 *                                          cue drawn back, pushed through); 0 once the table
 *                                          has moved, 3 when it has not within MS
 *   bench-frame-peer-x damage SECS         frames drawn into the largest mapped top-level window
 *                                          over SECS seconds (or until SIGTERM), counted by X
 *                                          Damage: "FRAMES SECONDS"
 *   bench-frame-peer-x watch X Y W H SECS  the share (0-1) of the region's pixels that changed
 *                                          over each second, one line a second
 *
 * Scenes, told apart by colours at fixed places of the 1280 x 720 screen:
 *   cuevora-menu        Cuevora's main menu: its logo's red bar at the top right
 *   cuevora-titled      a menu screen with a big title at the top left (the profile editor)
 *   cuevora-setup       the match set-up: the "VS" between the two players
 *   cuevora-intro       a match's introduction: its white banner
 *   cuevora-result      a match's result: the same white banner
 *   cuevora-pause       the pause menu over a match: its big title
 *   cuevora-question    a question box over the pause menu: its line of text, the title dimmed
 *   cuevora-aiming      the player in turn aims: the cue's butt at the bottom, the help line's hint
 *   cuevora-break       aiming at the opening break: the status line says "Break" (not the
 *                       longer "Lag for the break") and the hint "F1 - Pass the break" is up
 *   peer-aiming         foobillardplus's player aims: its strength bar at the bottom
 *   peer-menu           foobillardplus's menu over the table: its entries down the middle
 *
 * The waits give up after MS milliseconds with exit code 3. The display is $DISPLAY. Exit code 0
 * on success, 2 on bad use, 1 when the display fails. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <FreeImage.h>

#include <poll.h>
#include <signal.h>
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

typedef struct {
    int x, y, w, h;
} Zona;

/* Pixels of a region of a whole-screen image whose three channels all reach `nivel`. */
static long claros(XImage* a, Zona r, int nivel) {
    long n = 0;
    for (int j = r.y; j < r.y + r.h; ++j)
        for (int i = r.x; i < r.x + r.w; ++i) {
            unsigned long p = pixel(a, i, j);
            n += (int)((p >> 16) & 255) >= nivel && (int)((p >> 8) & 255) >= nivel && (int)(p & 255) >= nivel;
        }
    return n;
}

/* Mean red, green and blue of a region of a whole-screen image. */
static void media(XImage* a, Zona r, double c[3]) {
    c[0] = c[1] = c[2] = 0;
    for (int j = r.y; j < r.y + r.h; ++j)
        for (int i = r.x; i < r.x + r.w; ++i) {
            unsigned long p = pixel(a, i, j);
            c[0] += (double)((p >> 16) & 255);
            c[1] += (double)((p >> 8) & 255);
            c[2] += (double)(p & 255);
        }
    for (int k = 0; k < 3; ++k) c[k] /= (double)r.w * (double)r.h;
}

/* Cuevora's screens, as its end-to-end tests tell them apart. */
static int menuCuevora(XImage* a) {
    double c[3];
    media(a, (Zona){960, 60, 260, 18}, c);
    return c[0] > 140 && c[1] < 90 && c[2] < 90;
}
/* A menu screen with a big title (the profile editor, the set-up), faded in over the main menu. */
static int tituloCuevora(XImage* a) { return claros(a, (Zona){20, 15, 360, 70}, 150) > 600 && !menuCuevora(a); }
/* The match set-up: the "VS" between the two players. */
static int preparacionCuevora(XImage* a) { return claros(a, (Zona){765, 95, 100, 55}, 150) > 300; }
/* The pause menu over the match: its big title. */
static int pausaCuevora(XImage* a) { return claros(a, (Zona){505, 105, 220, 75}, 150) > 2000; }
/* A question box over a screen (leaving the match?): its line of white text across the middle,
 * the pause menu's title dimmed behind it. */
static int preguntaCuevora(XImage* a) {
    return claros(a, (Zona){440, 320, 400, 20}, 200) > 150 && claros(a, (Zona){505, 105, 220, 75}, 150) < 500;
}
static int introCuevora(XImage* a) {
    double c[3];
    media(a, (Zona){300, 410, 680, 40}, c);
    return c[0] > 200 && c[1] > 200 && c[2] > 200;
}
static int apuntandoCuevora(XImage* a) {
    double c[3];
    media(a, (Zona){634, 650, 12, 60}, c);
    return c[0] > 130 && c[1] > 110 && c[0] >= c[2] + 10 && claros(a, (Zona){1150, 700, 125, 16}, 150) > 25;
}
/* The status line at the bottom left reads "Break" (the lag's "Lag for the break" runs on past
 * x = 70), and the hint that offers to pass the break stands at the left. */
static int saqueCuevora(XImage* a) {
    return apuntandoCuevora(a) && claros(a, (Zona){8, 699, 55, 18}, 110) > 40 &&
           claros(a, (Zona){70, 699, 200, 18}, 110) < 5 && claros(a, (Zona){8, 343, 180, 20}, 150) > 40;
}
/* foobillardplus's menu: its entries, white and yellow letters, down the middle of the table. */
static int menuPar(XImage* a) { return claros(a, (Zona){440, 200, 400, 300}, 200) > 3000; }
/* foobillardplus's strength bar, a light band across the bottom of the aiming view, and no menu
 * over the table (its title fades out; whether it is gone is told by the table keeping still). */
static int apuntandoPar(XImage* a) {
    double c[3];
    media(a, (Zona){330, 608, 420, 18}, c);
    return c[0] > 150 && c[1] > 150 && c[2] > 110 && claros(a, (Zona){440, 200, 400, 300}, 200) < 500;
}

static int escena(XImage* a, const char* nombre) {
    if (strcmp(nombre, "cuevora-menu") == 0) return menuCuevora(a);
    if (strcmp(nombre, "cuevora-titled") == 0) return tituloCuevora(a);
    if (strcmp(nombre, "cuevora-setup") == 0) return preparacionCuevora(a);
    if (strcmp(nombre, "cuevora-intro") == 0) return introCuevora(a);
    if (strcmp(nombre, "cuevora-result") == 0) return introCuevora(a);
    if (strcmp(nombre, "cuevora-pause") == 0) return pausaCuevora(a);
    if (strcmp(nombre, "cuevora-question") == 0) return preguntaCuevora(a);
    if (strcmp(nombre, "cuevora-aiming") == 0) return apuntandoCuevora(a);
    if (strcmp(nombre, "cuevora-break") == 0) return saqueCuevora(a);
    if (strcmp(nombre, "peer-aiming") == 0) return apuntandoPar(a);
    if (strcmp(nombre, "peer-menu") == 0) return menuPar(a);
    return -1;
}

static XImage* pantallaEntera(void) {
    XWindowAttributes raiz;
    XGetWindowAttributes(pantalla, DefaultRootWindow(pantalla), &raiz);
    return leer(0, 0, raiz.width, raiz.height);
}

/* 0 when the screen shows the scene (within `limite` ms for a wait), 4 (3 for a wait) when not,
 * 2 for an unknown scene, 1 on a read failure. */
static int mirarEscena(const char* nombre, long limite, int esperando) {
    const long fin = ahoraMs() + limite;
    for (;;) {
        XImage* a = pantallaEntera();
        if (!a) return 1;
        int r = escena(a, nombre);
        XDestroyImage(a);
        if (r < 0) return 2;
        if (r) return 0;
        if (!esperando || ahoraMs() >= fin) return esperando ? 3 : 4;
        dormirMs(200);
    }
}

/* Pixels of the region that differ between two whole-screen images. */
static long distintosEn(XImage* a, XImage* b, Zona r) {
    long n = 0;
    for (int j = r.y; j < r.y + r.h; ++j)
        for (int i = r.x; i < r.x + r.w; ++i) n += pixel(a, i, j) != pixel(b, i, j);
    return n;
}

static void mover(int dx, int dy, int pasos, long ms) {
    for (int i = 0; i < pasos; ++i) {
        XTestFakeRelativeMotionEvent(pantalla, dx, dy, CurrentTime);
        XSync(pantalla, False);
        if (i + 1 < pasos) dormirMs(ms);
    }
}

/* Cuevora's stroke with the default controls, all on one connection so that S stays held: the
 * mouse moves down until the cue is seen drawn back, then up at a steady 25000 counts a second
 * (a hand's flick) for 0.6 s at least and until the table moves. The program takes the
 * cue's speed as the counts a frame brings over the frame's time (0.4 mm a count with the
 * default sensitivity), so a steady push gives the same full-strength stroke at any frame rate
 * (the program caps the speed at its break's). The push lasts several frames even with every
 * effect on: with depth of field on, the blur follows the cue and changes the
 * whole far table a little from frame to frame, which was taken for the strike within the
 * push's first tenth of a second, letting the cue go before a frame had brought it to the ball.
 * 0 once the table has moved, 3 when it has not within `limite` ms. */
static int golpe(long limite) {
    const Zona cue = {560, 420, 160, 300}, mesa = {0, 80, 1280, 610};
    const long kEmpujeMinimoMs = 600;
    XImage* antes = pantallaEntera();
    if (!antes) return 1;
    tecla("s", 1, 0);
    int atras = 0;
    long fin = ahoraMs() + 90000;
    while (!atras && ahoraMs() < fin) {
        mover(0, 3, 5, 20);
        dormirMs(200);
        XImage* a = pantallaEntera();
        if (!a) break;
        atras = distintosEn(antes, a, cue) > 400;
        XDestroyImage(a);
    }
    XDestroyImage(antes);
    int r = 3;
    if (atras) {
        XImage* detras = pantallaEntera();
        const long inicio = ahoraMs();
        fin = inicio + limite;
        while (detras && ahoraMs() < fin) {
            for (int i = 0; i < 25; ++i) {
                mover(0, -100, 1, 0);
                dormirMs(4);
            }
            XImage* a = pantallaEntera();
            if (!a) break;
            long n = distintosEn(detras, a, mesa);
            XDestroyImage(a);
            if (n > 20000 && ahoraMs() - inicio >= kEmpujeMinimoMs) {
                r = 0;
                break;
            }
        }
        if (detras) XDestroyImage(detras);
    } else {
        fprintf(stderr, "the cue was not drawn back\n");
    }
    tecla("s", 0, 1);
    return r;
}

/* The largest viewable child of the root: the program's window (one program runs at a time). */
static Window ventanaMayor(void) {
    Window raiz, padre, *hijos = NULL, mejor = None;
    unsigned n = 0;
    long area = 0;
    if (!XQueryTree(pantalla, DefaultRootWindow(pantalla), &raiz, &padre, &hijos, &n)) return None;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(pantalla, hijos[i], &a) && a.map_state == IsViewable &&
            (long)a.width * a.height > area) {
            area = (long)a.width * a.height;
            mejor = hijos[i];
        }
    }
    if (hijos) XFree(hijos);
    return mejor;
}

static volatile sig_atomic_t parar;
static void alParar(int senal) {
    (void)senal;
    parar = 1;
}

/* Frames drawn into the program's window over `segundos`: each drawing after the last one was
 * taken counts once (a frame reaches the window as one image, so a frame is one report). */
static int danos(double segundos) {
    int evento, error;
    if (!XDamageQueryExtension(pantalla, &evento, &error)) {
        fprintf(stderr, "no X Damage\n");
        return 1;
    }
    Window w = ventanaMayor();
    if (w == None) return 1;
    Damage d = XDamageCreate(pantalla, w, XDamageReportNonEmpty);
    XSync(pantalla, False);
    const long inicio = ahoraMs(), fin = inicio + (long)(segundos * 1000);
    long cuadros = 0;
    XDamageSubtract(pantalla, d, None, None);
    XFlush(pantalla);
    signal(SIGTERM, alParar);
    while (ahoraMs() < fin && !parar) {
        while (XPending(pantalla)) {
            XEvent e;
            XNextEvent(pantalla, &e);
            if (e.type == evento + XDamageNotify) {
                ++cuadros;
                XDamageSubtract(pantalla, d, None, None);
            }
        }
        XFlush(pantalla);
        struct pollfd p = {ConnectionNumber(pantalla), POLLIN, 0};
        long resta = fin - ahoraMs();
        if (resta > 0) poll(&p, 1, (int)(resta < 50 ? resta : 50));
    }
    printf("%ld %.3f\n", cuadros, (double)(ahoraMs() - inicio) / 1000.0);
    XDamageDestroy(pantalla, d);
    return 0;
}

/* The share of the region that changed over each second, for `segundos` seconds. */
static int vigilar(Zona r, int segundos) {
    XImage* antes = leer(r.x, r.y, r.w, r.h);
    if (!antes) return 1;
    for (int s = 0; s < segundos; ++s) {
        dormirMs(1000);
        XImage* a = leer(r.x, r.y, r.w, r.h);
        if (!a) break;
        printf("%.4f\n", distintos(antes, a, r.w, r.h));
        fflush(stdout);
        XDestroyImage(antes);
        antes = a;
    }
    XDestroyImage(antes);
    return 0;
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
    } else if (strcmp(orden, "focus") == 0 && argc == 2) {
        Window w = ventanaMayor();
        if (w == None) return 1;
        XSetInputFocus(pantalla, w, RevertToPointerRoot, CurrentTime);
        XSync(pantalla, False);
    } else if (strcmp(orden, "bright") == 0 && argc == 7) {
        XImage* a = leer(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
        if (!a) return 1;
        printf("%ld\n", claros(a, (Zona){0, 0, atoi(argv[4]), atoi(argv[5])}, atoi(argv[6])));
        XDestroyImage(a);
    } else if (strcmp(orden, "is") == 0 && argc == 3) {
        r = mirarEscena(argv[2], 0, 0);
    } else if (strcmp(orden, "wait-is") == 0 && argc == 4) {
        r = mirarEscena(argv[2], atol(argv[3]), 1);
    } else if (strcmp(orden, "stroke") == 0 && argc == 3) {
        r = golpe(atol(argv[2]));
    } else if (strcmp(orden, "damage") == 0 && argc == 3) {
        r = danos(atof(argv[2]));
    } else if (strcmp(orden, "watch") == 0 && argc == 7) {
        r = vigilar((Zona){atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5])}, atoi(argv[6]));
    } else {
        r = 2;
    }
    XCloseDisplay(pantalla);
    return r;
}

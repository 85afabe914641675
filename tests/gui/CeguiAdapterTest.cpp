// The adapter between the GUI's CEGUI 0.7 names and the CEGUI 0.8 underneath, on real CEGUI:
// the GUI sheet, layouts, children, class tests, sizes, image references in text markup and
// in image properties, cursors, events and injected input.
#include <CEGUI/CEGUI.h>

#include <gtest/gtest.h>

#include "GuiPrueba.h"
#include "foundation/KeyDisplayName.h"
#include "gui/CeguiAdapter.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using CeguiAdapterTest = GuiPrueba;

// Needs no fixture, as the translations work on text alone. Each row is checked in both
// directions, so a row must be reversible: what goes in from 0.7 has to come back letter for
// letter.
TEST(CeguiAdapterTraducciones, ImageReferencesTranslateBothWays) {
    struct Caso {
        const char* entrada07;
        const char* interno08;
    };
    // The rows cover a single reference, two in one text with different quote marks that must be
    // kept, other tags that only look similar, plain text, and a tag that breaks off after its
    // opening quote, which must pass unchanged and not be read beyond its end.
    const Caso casos[] = {
        {"[image='set:Felt9 image:MouseL']", "[image='Felt9/MouseL']"},
        {"Shoot: [image=\"set:Felt9 image:MouseR\"] or [image='set:Felt9 image:MouseM']!",
         "Shoot: [image=\"Felt9/MouseR\"] or [image='Felt9/MouseM']!"},
        {"[colour='FFFF0000'][padding='l:18 t:0 r:18 b:3']Play", "[colour='FFFF0000'][padding='l:18 t:0 r:18 b:3']Play"},
        {"no markup at all", "no markup at all"},
        {"[image='", "[image='"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(cegui07::markupIn(c.entrada07), c.interno08) << c.entrada07;
        EXPECT_EQ(cegui07::markupOut(c.interno08), c.entrada07) << c.interno08;
    }
    EXPECT_EQ(cegui07::imageReferenceIn("set:Felt9 image:MouseHand"), "Felt9/MouseHand");
    EXPECT_EQ(cegui07::imageReferenceOut("Felt9/MouseHand"), "set:Felt9 image:MouseHand");
    // A reference already in the 0.8 form goes in unchanged, so translating twice does no harm. On
    // the way out, a value without a slash, such as "False", is no image reference and is returned
    // as it is.
    EXPECT_EQ(cegui07::imageReferenceIn("Felt9/MouseHand"), "Felt9/MouseHand");
    EXPECT_EQ(cegui07::imageReferenceOut("False"), "False");
}

// The text of this process's memory map.
std::string mapaMemoria() {
    // On Linux this file lists the process's mappings with the path of each mapped file, so
    // searching the text for a path tells whether that file is mapped at this moment. It has to be
    // read afresh for each check.
    std::ifstream mapa("/proc/self/maps");
    // Reads to the end of the stream, since files under /proc do not tell their length beforehand.
    return {std::istreambuf_iterator<char>(mapa), std::istreambuf_iterator<char>()};
}

// Font files are held mapped while their font lives and let go with it; a file FreeType cannot
// open is refused by CEGUI's own error, never mapped.
TEST_F(CeguiAdapterTest, FontFilesAreMappedWhileTheirFontLivesAndDamagedOnesAreRefused) {
    // The font is copied to a folder of the test's own, so its path in the memory map can come
    // only from the font made here and not from another one loaded from the shipped file.
    const std::filesystem::path carpeta = idiomas.path() / "fuentes";
    std::filesystem::create_directories(carpeta);
    const std::filesystem::path buena = carpeta / "mapeada.ttf";
    std::filesystem::copy_file(cuevora::test::sourceDir() / "datafiles" / "fonts" / "DejaVuSans.ttf", buena);
    // Only the first 200 bytes of the good font are kept. The cut file therefore begins like a
    // real font but lacks the data its header points to, which is a different failure from the
    // empty file's.
    std::string cabeza(200, '\0');
    std::ifstream(buena, std::ios::binary).read(cabeza.data(), static_cast<std::streamsize>(cabeza.size()));
    std::ofstream(carpeta / "cortada.ttf", std::ios::binary) << cabeza;
    // Opening the stream is what creates the file, and it stays at zero bytes. mmap refuses a
    // length of zero, so this case can fail before FreeType sees any data.
    std::ofstream(carpeta / "vacia.ttf", std::ios::binary).flush();
    cegui07::setResourceGroupDirectory("prueba_mapeo", carpeta.string());

    CEGUI::FontManager& fuentes = CEGUI::FontManager::getSingleton();
    CEGUI::Font& fuente = fuentes.createFreeTypeFont("mapeada", 14, true, "mapeada.ttf", "prueba_mapeo");
    EXPECT_NE(mapaMemoria().find(buena.string()), std::string::npos);
    // Measuring text makes the font load glyphs, which shows that the mapped data is really
    // readable and not merely present in the map.
    EXPECT_GT(fuente.getTextExtent("Hola"), 10.0f);
    fuentes.destroy(fuente);
    // Checked right after the destroy: the mapping has to go with its font, not at the end of the
    // process.
    EXPECT_EQ(mapaMemoria().find(buena.string()), std::string::npos);

    for (const char* mala : {"cortada.ttf", "vacia.ttf"}) {
        // A refused font must leave nothing behind: no entry under its name in the font manager
        // and no mapping of its file. The name would otherwise count as taken, and the mapping
        // would last as long as the process.
        EXPECT_THROW(fuentes.createFreeTypeFont(mala, 14, true, mala, "prueba_mapeo"), CEGUI::Exception) << mala;
        EXPECT_FALSE(fuentes.isDefined(mala)) << mala;
        EXPECT_EQ(mapaMemoria().find((carpeta / mala).string()), std::string::npos) << mala;
    }
}

// One row per translation of the 0.7 names onto CEGUI 0.8, each checked against 0.8 itself.
TEST_F(CeguiAdapterTest, EachTranslationReachesCegui08) {
    // Has to come before the rows run, because one of them creates a window of type "GUIBotonera".
    registrarBotoneraPrueba();
    CEGUI::GUIContext& contexto = CEGUI::System::getSingleton().getDefaultGUIContext();
    // The sheet is asked for by its 0.7 type name; a row below checks that a DefaultWindow comes
    // out. The button, text and edit box made next are its children and are shared by the rows.
    CEGUI::Window* hoja = cegui07::createWindow("DefaultGUISheet");
    cegui07::setSize(hoja, {CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)});
    CEGUI::Window* boton = cegui07::createWindow("Felt9/Button");
    cegui07::addChildWindow(hoja, boton);
    // With its size of 100 by 30, the button covers x from 10 to 110 and y from 20 to 50. The
    // mouse rows rely on this: (50, 30) is on it and (300, 230) is off it and off the other
    // children too.
    boton->setPosition({CEGUI::UDim(0, 10), CEGUI::UDim(0, 20)});
    cegui07::setSize(boton, {CEGUI::UDim(0, 100), CEGUI::UDim(0, 30)});
    CEGUI::Window* texto = cegui07::createWindow("Felt9/StaticText");
    cegui07::addChildWindow(hoja, texto);
    texto->setPosition({CEGUI::UDim(0, 10), CEGUI::UDim(0, 100)});
    cegui07::setSize(texto, {CEGUI::UDim(0, 200), CEGUI::UDim(0, 40)});
    CEGUI::Window* edicion = cegui07::createWindow("Felt9/Editbox");
    cegui07::addChildWindow(hoja, edicion);
    edicion->setPosition({CEGUI::UDim(0, 10), CEGUI::UDim(0, 160)});
    cegui07::setSize(edicion, {CEGUI::UDim(0, 200), CEGUI::UDim(0, 28)});

    // A row pairs the sentence shown when it fails with the check itself. The rows are not
    // independent: they share the windows and run in the order of the list, so a row that changes
    // a shared window has to leave it fit for those that follow.
    struct Fila {
        const char* traduccion;
        std::function<void()> comprobar;
    };
    const std::vector<Fila> filas = {
        {"the GUI sheet is the default context's root window",
         [&] {
             // Must be the first row. Input, time pulses and drawing reach the windows through the
             // context's root, so the later rows would have nothing to act on without it.
             cegui07::setGUISheet(hoja);
             EXPECT_EQ(contexto.getRootWindow(), hoja);
             EXPECT_EQ(cegui07::getGUISheet(), hoja);
         }},
        {"GUISheet windows are DefaultWindows",
         [&] {
             EXPECT_EQ(hoja->getType(), "DefaultWindow");
             EXPECT_TRUE(cegui07::testClassName(hoja, "GUISheet"));
             EXPECT_FALSE(cegui07::testClassName(boton, "GUISheet"));
         }},
        {"addChildWindow and removeChildWindow are addChild and removeChild",
         [&] {
             CEGUI::Window* suelto = cegui07::createWindow("DefaultWindow");
             cegui07::addChildWindow(hoja, suelto);
             EXPECT_EQ(suelto->getParent(), hoja);
             EXPECT_TRUE(hoja->isChild(suelto));
             cegui07::removeChildWindow(hoja, suelto);
             EXPECT_EQ(suelto->getParent(), nullptr);
             cegui07::removeChildWindow(hoja, suelto);  // no longer a child: nothing
             // Once removed, the window has no parent that would destroy it along with the sheet,
             // so it is destroyed by hand.
             cegui07::destroyWindow(suelto);
         }},
        {"class tests by 0.7 class names and by window types",
         [&] {
             CEGUI::Window* barra = cegui07::createWindow("Felt9/HorizontalScrollbar");
             CEGUI::Window* marca = cegui07::createWindow("Felt9/Checkbox");
             CEGUI::Window* botonera = cegui07::createWindow("GUIBotonera");
             // The same button answers to its 0.7 class, to that class's base and to its skinned
             // type name, the three kinds of name that a caller may pass.
             EXPECT_TRUE(cegui07::testClassName(boton, "PushButton"));
             EXPECT_TRUE(cegui07::testClassName(boton, "ButtonBase"));
             EXPECT_TRUE(cegui07::testClassName(barra, "Scrollbar"));
             EXPECT_FALSE(cegui07::testClassName(barra, "PushButton"));
             EXPECT_TRUE(cegui07::testClassName(marca, "Checkbox"));
             EXPECT_TRUE(cegui07::testClassName(botonera, "GUIBotonera"));
             EXPECT_FALSE(cegui07::testClassName(hoja, "GUIBotonera"));
             EXPECT_TRUE(cegui07::testClassName(boton, "Felt9/Button"));
             for (CEGUI::Window* w : {barra, marca, botonera}) cegui07::destroyWindow(w);
         }},
        {"sizes travel as position-like pairs",
         [&] {
             // CEGUI 0.8 has a type of its own for sizes, while the 0.7 names deal in the vector
             // type also used for positions. The two lines compare the same size read directly and
             // through the adapter.
             EXPECT_EQ(boton->getSize(), CEGUI::USize(CEGUI::UDim(0, 100), CEGUI::UDim(0, 30)));
             EXPECT_EQ(cegui07::getSize(boton), CEGUI::UVector2(CEGUI::UDim(0, 100), CEGUI::UDim(0, 30)));
         }},
        {"visibility and disabled state count ancestors unless local only",
         [&] {
             hoja->show();
             boton->show();
             hoja->hide();
             // The button itself was never hidden, so asking for the local state says visible;
             // only the question that counts ancestors sees the hidden sheet. The disabled state
             // is tested below in the same way.
             EXPECT_TRUE(cegui07::isVisible(boton, true));
             EXPECT_FALSE(cegui07::isVisible(boton, false));
             hoja->show();
             hoja->disable();
             EXPECT_FALSE(cegui07::isDisabled(boton, true));
             EXPECT_TRUE(cegui07::isDisabled(boton, false));
             // The sheet has to be enabled again, since a disabled parent would keep the button
             // and the edit box from the input of later rows.
             hoja->enable();
         }},
        {"image markup in texts goes in as S/I and comes back as it was set",
         [&] {
             const std::string escrito = "Shoot with [image='set:Felt9 image:MouseL']";
             cegui07::setText(texto, escrito);
             EXPECT_EQ(std::string(texto->getText().c_str()), "Shoot with [image='Felt9/MouseL']");
             EXPECT_EQ(cegui07::getText(texto), escrito);
             // The display name of this code is itself markup in the 0.7 form, so it must survive
             // the way through the widget: it is stored as [image='Felt9/MouseR'] and read back as
             // it was given.
             const std::string tecla = getKeyDisplayName(2);
             cegui07::setText(texto, tecla);
             EXPECT_EQ(std::string(texto->getText().c_str()), "[image='Felt9/MouseR']");
             EXPECT_EQ(cegui07::getText(texto), tecla);
         }},
        {"the static texts' 0.7 formatting names reach 0.8 and read back as they were set",
         [&] {
             // Besides the two names that change, "RightAligned" is the same in both versions and
             // has to pass through untouched.
             const std::pair<const char*, const char*> nombres[] = {
                 {"HorzCentred", "CentreAligned"}, {"HorzJustified", "Justified"}, {"RightAligned", "RightAligned"}};
             for (const auto& [nombre07, nombre08] : nombres) {
                 cegui07::setProperty(texto, "HorzFormatting", nombre07);
                 EXPECT_EQ(std::string(texto->getProperty("HorzFormatting").c_str()), nombre08);
                 EXPECT_EQ(cegui07::getProperty(texto, "HorzFormatting"), nombre07);
             }
             // Both "HorzCentred" and "VertCentred" become "CentreAligned" in 0.8. The value alone
             // therefore cannot tell which 0.7 name to give back; the way back has to look at the
             // property's name.
             cegui07::setProperty(texto, "VertFormatting", "VertCentred");
             EXPECT_EQ(std::string(texto->getProperty("VertFormatting").c_str()), "CentreAligned");
             EXPECT_EQ(cegui07::getProperty(texto, "VertFormatting"), "VertCentred");
             // Puts the shared text back to the left for the rows that follow.
             cegui07::setProperty(texto, "HorzFormatting", "LeftAligned");
         }},
        {"image properties go in as S/I and come back as set:S image:I; other properties pass",
         [&] {
             CEGUI::Window* imagen = cegui07::createWindow("Felt9/StaticImage");
             cegui07::setProperty(imagen, "Image", "set:Felt9 image:Tick");
             EXPECT_EQ(std::string(imagen->getProperty("Image").c_str()), "Felt9/Tick");
             EXPECT_EQ(cegui07::getProperty(imagen, "Image"), "set:Felt9 image:Tick");
             // This value has a slash just like an image reference, but the property is no image
             // property. Translating every value with a slash would turn it into "set:Felt9
             // image:StaticImage".
             EXPECT_EQ(cegui07::getProperty(imagen, "LookNFeel"), "Felt9/StaticImage");
             cegui07::destroyWindow(imagen);
         }},
        {"cursors are images S/I of the context and of windows",
         [&] {
             cegui07::setDefaultMouseCursor("Felt9", "MouseArrow");
             // Stops the row before the next line uses a null image. It leaves only this lambda,
             // so the remaining rows still run.
             ASSERT_NE(contexto.getMouseCursor().getDefaultImage(), nullptr);
             EXPECT_EQ(contexto.getMouseCursor().getDefaultImage()->getName(), "Felt9/MouseArrow");
             // The context has a default cursor by now, yet the button's is empty: only a cursor
             // set on the window itself is reported. The `false` below likewise asks 0.8 not to
             // fall back to the default.
             EXPECT_EQ(cegui07::getMouseCursor(boton), "");
             cegui07::setMouseCursor(boton, "Felt9", "MouseHand");
             EXPECT_EQ(boton->getMouseCursor(false)->getName(), "Felt9/MouseHand");
             EXPECT_EQ(cegui07::getMouseCursor(boton), "set:Felt9 image:MouseHand");
         }},
        {"0.7 event names map onto 0.8, mouse enter and leave onto the surface events",
         [&] {
             // The expected names come from CEGUI's own constants, not from text written here, so
             // a wrong mapping cannot be hidden by the same mistake on both sides.
             EXPECT_EQ(cegui07::eventName(cegui07::EventMouseEnters), CEGUI::Window::EventMouseEntersSurface.c_str());
             EXPECT_EQ(cegui07::eventName(cegui07::EventMouseLeaves), CEGUI::Window::EventMouseLeavesSurface.c_str());
             EXPECT_EQ(cegui07::eventName(cegui07::EventChildAdded), CEGUI::Element::EventChildAdded.c_str());
             EXPECT_EQ(cegui07::eventName(cegui07::EventChildRemoved), CEGUI::Element::EventChildRemoved.c_str());
             EXPECT_EQ(cegui07::eventName(cegui07::EventMouseClick), CEGUI::Window::EventMouseClick.c_str());
             EXPECT_EQ(cegui07::eventName(cegui07::EventTextChanged), CEGUI::Window::EventTextChanged.c_str());
             EXPECT_EQ(cegui07::eventName(cegui07::EventFontChanged), CEGUI::Window::EventFontChanged.c_str());
             EXPECT_EQ(cegui07::eventName(cegui07::EventSized), CEGUI::Element::EventSized.c_str());
             EXPECT_EQ(cegui07::eventName(cegui07::EventKeyDown), CEGUI::Window::EventKeyDown.c_str());
         }},
        {"mouse input goes to the default context and raises the 0.7 events",
         [&] {
             std::vector<std::string> vistos;
             std::vector<cegui07::EventConnection> conexiones;
             for (const char* evento : {cegui07::EventMouseEnters, cegui07::EventMouseLeaves, cegui07::EventMouseClick}) {
                 // The button is copied into the handler under a name of its own, and `vistos` is
                 // held by reference. Returning true marks the event as handled.
                 conexiones.push_back(cegui07::subscribeEvent(boton, evento, [&vistos, evento, this_boton = boton](const CEGUI::EventArgs& e) {
                     EXPECT_EQ(cegui07::eventWindow(e), this_boton);
                     vistos.push_back(evento);
                     return true;
                 }));
             }
             // The mouse is first parked outside, so that the move to (50, 30) is a real entry
             // wherever an earlier row left it. The press and release at that spot make one click,
             // and the move back out makes the leave: three events in that order.
             cegui07::injectMousePosition(300, 230);
             cegui07::injectMousePosition(50, 30);
             cegui07::injectMouseButtonDown(cegui07::MouseButton::Left);
             cegui07::injectMouseButtonUp(cegui07::MouseButton::Left);
             cegui07::injectMousePosition(300, 230);
             EXPECT_EQ(vistos, (std::vector<std::string>{"MouseEnter", "MouseClick", "MouseLeave"}));
             EXPECT_EQ(contexto.getMouseCursor().getPosition(), CEGUI::Vector2f(300, 230));
             conexiones[0].disconnect();
             EXPECT_FALSE(conexiones[0].connected());
             EXPECT_TRUE(conexiones[1].connected());
             cegui07::injectMousePosition(50, 30);
             EXPECT_EQ(vistos.size(), 3u) << "a disconnected handler hears nothing";
             // The handlers refer to `vistos`, which ends with this row while the button lives on.
             // A connection left open would write to a dead vector at the next mouse event.
             for (auto& c : conexiones) c.disconnect();
         }},
        {"keys and characters go to the active window",
         [&] {
             edicion->activate();
             cegui07::injectChar('a');
             // Injected characters are code points and not bytes: 0xE9 is one character, which
             // reads back as the two UTF-8 bytes C3 A9. The backspace below removes both together
             // and leaves "a".
             cegui07::injectChar(0xE9);  // é
             EXPECT_EQ(cegui07::getText(edicion), "a\xC3\xA9");
             cegui07::injectKeyDown(CEGUI::Key::Backspace);
             cegui07::injectKeyUp(CEGUI::Key::Backspace);
             EXPECT_EQ(cegui07::getText(edicion), "a");
         }},
        {"edit boxes validate with regular expressions, spinners among them (Debian's CEGUI has none)",
         [&] {
             auto* caja = static_cast<CEGUI::Editbox*>(edicion);
             // Clears the "a" left by the row before, which the digits-only pattern would not
             // accept.
             cegui07::setText(edicion, "");
             caja->setValidationString("[0-9]*");
             edicion->activate();
             // The check is made on the text as it would become: "1" and "12" match, "12x" does
             // not and is refused, and "3" then gives "123".
             for (const char tecla : {'1', '2', 'x', '3'}) cegui07::injectChar(tecla);
             EXPECT_EQ(cegui07::getText(edicion), "123") << "a key that makes the text invalid is refused";
             EXPECT_EQ(caja->getTextMatchState(), CEGUI::RegexMatcher::MS_VALID);
             caja->setValidationString(".*");
             // A spinner holds an edit box with a validation pattern of its own, so it too depends
             // on the regular expression support.
             auto* giro = static_cast<CEGUI::Spinner*>(cegui07::createWindow("Felt9/Spinner"));
             giro->setCurrentValue(5);
             EXPECT_EQ(cegui07::getText(giro), "5");
             cegui07::destroyWindow(giro);
         }},
        {"time pulses reach the system and the context",
         [&] {
             float visto = 0;
             auto conexion = cegui07::subscribeEvent(boton, "Updated", [&visto](const CEGUI::EventArgs& e) {
                 visto = static_cast<const CEGUI::UpdateEventArgs&>(e).d_timeSinceLastFrame;
                 return true;
             });
             // 0.25 has an exact binary form. `visto` starts at 0, so the check fails if the pulse
             // reaches the system but never the windows of the context.
             cegui07::injectTimePulse(0.25f);
             EXPECT_FLOAT_EQ(visto, 0.25f);
             // Needed because the handler holds a reference to this row's local variable.
             conexion.disconnect();
         }},
        {"drawing draws the sheet: the button's felt and the markup's image",
         [&] {
             cegui07::setText(texto, "[image='set:Felt9 image:MouseL']");
             // With the background off, light pixels inside the text's rectangle can come only
             // from the image in the markup.
             texto->setProperty("BackgroundEnabled", "false");
             cegui07::injectMousePosition(300, 230);  // not over the button
             dibujar();
             // (50, 22) is on the button, just below its top edge at y = 20, and must show the
             // felt colour. (5, 5) is outside all the children, so it stays the black of the empty
             // target.
             EXPECT_EQ(pixelArriba(50, 22), (cuevora::test::Rgba8{0x1E, 0x5C, 0x3A, 0xFF}));
             EXPECT_EQ(pixelArriba(5, 5), (cuevora::test::Rgba8{0, 0, 0, 0xFF}));
             // The rectangle is the text's own, 200 by 40 at (10, 100). Asking for more than 40
             // light pixels proves that an image was drawn without tying the test to its exact
             // shape.
             EXPECT_GT(pixelesClaros(10, 100, 200, 40), 40) << "the mouse image of the markup";
         }},
    };
    for (const Fila& fila : filas) {
        // Adds the row's sentence to each failure inside it, since the line number alone would be
        // harder to match to a translation.
        SCOPED_TRACE(fila.traduccion);
        fila.comprobar();
    }

    // Layouts load through the adapter; a missing one is a LayoutLoadError with CEGUI's message.
    cuevora::test::TempDir disenos;
    disenos.write("uno.layout", "<?xml version=\"1.0\" ?><GUILayout version=\"4\">"
                                "<Window type=\"Felt9/Button\" name=\"Uno\" /></GUILayout>");
    cegui07::setResourceGroupDirectory("layouts", disenos.path().string());
    // The prefix is put before each name in the layout, so "Uno" becomes "PrefUno" and a layout
    // can be loaded more than once without equal names.
    CEGUI::Window* cargada = cegui07::loadWindowLayout("uno.layout", "Pref", "");
    EXPECT_EQ(cargada->getName(), "PrefUno");
    EXPECT_TRUE(cegui07::testClassName(cargada, "PushButton"));
    cegui07::destroyWindow(cargada);
    EXPECT_THROW(cegui07::loadWindowLayout("none.layout"), cegui07::LayoutLoadError);

    // Destroys the button, text and edit box along with the sheet, their parent. The context must
    // then report no sheet, as a kept pointer would lead to a destroyed window.
    cegui07::destroyWindow(hoja);
    EXPECT_EQ(cegui07::getGUISheet(), nullptr) << "a destroyed sheet leaves the context";
}

}  // namespace

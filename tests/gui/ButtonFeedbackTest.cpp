// Button feedback on a real screen and OpenAL Soft's null output: every push button of the tree
// gets the hover and click sounds and the hand cursor, buttons inside scroll bars stay quiet, a
// disabled button plays nothing, and a sound heard again starts from its beginning. The sources'
// states are read back from OpenAL.
#include <AL/al.h>
#include <CEGUI/CEGUI.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "GuiPrueba.h"
#include "gui/ButtonFeedback.h"
#include "gui/CeguiAdapter.h"
#include "gui/PantallaGUIAnimada.h"
#include "sound/EventoSonido.h"
#include "sound/SoundSystem.h"
#include "support/SoundFiles.h"

namespace {

using namespace std::chrono_literals;

ALint estado(const EventoSonido& sonido) {
    ALint valor = -1;
    alGetSourcei(sonido.source(), AL_SOURCE_STATE, &valor);
    return valor;
}

float segundo(const EventoSonido& sonido) {
    ALfloat valor = -1;
    alGetSourcef(sonido.source(), AL_SEC_OFFSET, &valor);
    return valor;
}

class ButtonFeedbackTest : public GuiPrueba {
protected:
    void SetUp() override {
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        GuiPrueba::SetUp();
        disenos.write("botones.layout",
                      "<?xml version=\"1.0\" ?>\n<GUILayout version=\"4\">\n"
                      "<Window type=\"DefaultWindow\" name=\"Raiz\">\n"
                      "  <Property name=\"Size\" value=\"{{1,0},{1,0}}\" />\n"
                      "  <Window type=\"Felt9/Button\" name=\"Jugar\">\n"
                      "    <Property name=\"Area\" value=\"{{0,10},{0,10},{0,110},{0,40}}\" /></Window>\n"
                      "  <Window type=\"Felt9/StaticText\" name=\"Marco\">\n"
                      "    <Property name=\"Area\" value=\"{{0,10},{0,50},{0,210},{0,130}}\" />\n"
                      "    <Window type=\"Felt9/Button\" name=\"Anidado\">\n"
                      "      <Property name=\"Area\" value=\"{{0,10},{0,10},{0,110},{0,40}}\" /></Window>\n"
                      "    <Window type=\"Felt9/Button\" name=\"Apagado\">\n"
                      "      <Property name=\"Area\" value=\"{{0,120},{0,10},{0,190},{0,40}}\" />\n"
                      "      <Property name=\"Disabled\" value=\"true\" /></Window>\n"
                      "  </Window>\n"
                      "  <Window type=\"Felt9/HorizontalScrollbar\" name=\"Barra\">\n"
                      "    <Property name=\"Area\" value=\"{{0,10},{0,150},{0,210},{0,170}}\" /></Window>\n"
                      "</Window>\n</GUILayout>\n");
        cegui07::setResourceGroupDirectory("layouts", disenos.path().string());
    }

    void TearDown() override {
        buttonHoverSound.reset();
        buttonClickSound.reset();
        GuiPrueba::TearDown();
    }

    // A tone of `segundos` in place of a button sound, so that it is still playing when read.
    std::shared_ptr<EventoSonido> tono(const std::string& nombre, double segundos) {
        const auto archivo = sonidos.write(nombre, cuevora::test::waveBytes(
                                                       1, 16, 22050,
                                                       cuevora::test::sampleBytes(cuevora::test::sineTone(segundos, 22050, 440.0, 0.5))));
        std::shared_ptr<EventoSonido> sonido;
        soundSystem().loadAmbientSound(sonido, archivo.string(), false);
        return sonido;
    }

    // Moves the mouse onto the centre of `w` (after a point outside every button).
    void encima(CEGUI::Window* w) {
        cegui07::injectMousePosition(300, 230);
        const CEGUI::Rectf area = w->getUnclippedOuterRect().get();
        cegui07::injectMousePosition(area.getPosition().d_x + area.getWidth() / 2,
                                     area.getPosition().d_y + area.getHeight() / 2);
    }
    void clic() {
        cegui07::injectMouseButtonDown(cegui07::MouseButton::Left);
        cegui07::injectMouseButtonUp(cegui07::MouseButton::Left);
    }

    cuevora::test::TempDir disenos;
    cuevora::test::TempDir sonidos;
};

char vistaFalsa;
Vista* const VISTA = reinterpret_cast<Vista*>(&vistaFalsa);

TEST_F(ButtonFeedbackTest, TheShippedButtonSoundsLoad) {
    soundSystem();  // the engine the process loads them through
    loadButtonSounds();
    for (const auto& sonido : {buttonHoverSound, buttonClickSound}) {
        ASSERT_NE(sonido, nullptr);
        EXPECT_TRUE(sonido->hasSource());
    }
    EXPECT_EQ(buttonHoverSound->name.find("botonClick.wav") != std::string::npos, true) << buttonHoverSound->name;
    EXPECT_EQ(buttonClickSound->name.find("botonBeep.wav") != std::string::npos, true) << buttonClickSound->name;
}

TEST_F(ButtonFeedbackTest, PushButtonsOfTheTreeSoundAndShowTheHandButNotInsideScrollBarsOrWhenDisabled) {
    buttonHoverSound = tono("encima.wav", 5.0);
    buttonClickSound = tono("clic.wav", 5.0);
    PantallaGUIAnimada pantalla(VISTA, nullptr, "botones.layout", nullptr);
    CEGUI::Window* raiz = pantalla.getWindow();
    CEGUI::Window* jugar = raiz->getChild("Jugar");
    CEGUI::Window* anidado = raiz->getChild("Marco/Anidado");
    CEGUI::Window* apagado = raiz->getChild("Marco/Apagado");
    CEGUI::Window* flecha = raiz->getChild("Barra")->getChild("__auto_incbtn__");
    ASSERT_TRUE(cegui07::testClassName(flecha, "PushButton"));
    for (CEGUI::Window* boton : {jugar, anidado, apagado}) EXPECT_EQ(cegui07::getMouseCursor(boton), "set:Felt9 image:MouseHand");
    EXPECT_EQ(cegui07::getMouseCursor(flecha), "") << "scroll bars keep their buttons quiet";
    EXPECT_EQ(cegui07::getMouseCursor(raiz->getChild("Marco")), "");
    pantalla.show(nullptr);

    // A disabled button and a scroll bar's button play nothing.
    encima(apagado);
    clic();
    encima(flecha);
    clic();
    EXPECT_EQ(estado(*buttonHoverSound), AL_INITIAL);
    EXPECT_EQ(estado(*buttonClickSound), AL_INITIAL);

    // An enabled button, also deep in the tree, plays both.
    encima(anidado);
    EXPECT_EQ(estado(*buttonHoverSound), AL_PLAYING);
    EXPECT_EQ(estado(*buttonClickSound), AL_INITIAL);
    clic();
    EXPECT_EQ(estado(*buttonClickSound), AL_PLAYING);

    // Heard again, a sound starts from its beginning.
    std::this_thread::sleep_for(300ms);
    const float oido = segundo(*buttonHoverSound);
    ASSERT_GT(oido, 0.1f);
    encima(jugar);
    EXPECT_EQ(estado(*buttonHoverSound), AL_PLAYING);
    EXPECT_LT(segundo(*buttonHoverSound), oido);

    // A button disabled through its parent is quiet too.
    buttonHoverSound->stop();
    raiz->getChild("Marco")->disable();
    encima(anidado);
    EXPECT_EQ(estado(*buttonHoverSound), AL_STOPPED);
}

}  // namespace

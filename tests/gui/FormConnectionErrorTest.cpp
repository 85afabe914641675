// The connection-error form on real CEGUI with the skin: what it is built of and where, the
// pulse of its message over a fake program clock (also across the clock's wrap), and the Exit
// button inside the shared message box, which closes the box and stops the reconnecting.
#include <CEGUI/CEGUI.h>

#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "GuiPrueba.h"
#include "foundation/FontSelector.h"
#include "gui/CeguiAdapter.h"
#include "gui/FontTable.h"
#include "gui/FormConnectionError.h"
#include "gui/GUIMessageBox.h"
#include "match/JuegoBillar.h"
#include "support/RelojFalso.h"

namespace {

char vistaFalsa;
Vista* const VISTA = reinterpret_cast<Vista*>(&vistaFalsa);

const std::string TEXTO = "Connection lost. Reconnecting...\n[padding='l:0 t:40 r:0 b:0']"
                          "[image='set:Felt9 image:ConnectionError']";

class FormConnectionErrorTest : public GuiPrueba {
protected:
    std::array<int, 2> windowSize() const override { return {640, 480}; }
    void SetUp() override {
        GuiPrueba::SetUp();
        registrarTiposPropios();
        registerFontAliases(FontSelector::instance(), &ensureCeguiFont);
        cargarDiccionario("en", {{1, "OK"}});
        installGUIMessageBox();
        pantalla = std::make_unique<PantallaGUIAnimada>(VISTA, &juego, ScreenSize{640, 480});
        pantalla->show(nullptr);
    }
    void TearDown() override {
        form.reset();
        destroySharedMessageBox();
        pantalla.reset();
        GuiPrueba::TearDown();
    }
    void crear() { form = std::make_unique<FormConnectionError>(VISTA, &juego); }

    JuegoBillar juego;
    std::unique_ptr<PantallaGUIAnimada> pantalla;
    std::unique_ptr<FormConnectionError> form;
};

TEST_F(FormConnectionErrorTest, TheMessageSitsOverTheBarWithTheExitButtonInTheMiddle) {
    RelojFalso reloj(5000);
    crear();
    EXPECT_EQ(form->blinkStart, 5000u);
    EXPECT_EQ(form->game, &juego);
    EXPECT_EQ(form->view, VISTA);
    CEGUI::Window* w = form->getWindow();
    EXPECT_EQ(cegui07::getProperty(w, "InheritsAlpha"), "false");
    EXPECT_EQ(w->getPixelSize(), CEGUI::Sizef(640, 480)) << "100 % of the display";

    ASSERT_NE(form->message, nullptr);
    EXPECT_EQ(cegui07::getText(form->message), TEXTO);
    EXPECT_EQ(form->message->getType(), "Felt9/StaticText");
    EXPECT_EQ(cegui07::getProperty(form->message, "HorzFormatting"), "HorzCentred");
    EXPECT_EQ(cegui07::getProperty(form->message, "TextColours"), "tl:FF999999 tr:FF999999 bl:FF999999 br:FF999999");
    EXPECT_EQ(form->message->getPixelSize(), CEGUI::Sizef(576, 250)) << "90 % wide, 250 high";
    EXPECT_TRUE(CEGUI::ImageManager::getSingleton().isDefined("Felt9/ConnectionError")) << "the skin's icon";

    // The message and the bar together are centred, 30 pixels above the middle; the bar right below.
    ASSERT_EQ(form->buttons.size(), 1u);
    CEGUI::Window* salir = form->buttons[0];
    const float barra = form->buttonBar->getPixelSize().d_height;
    EXPECT_FLOAT_EQ(barra, 40.0f);
    const float y = form->message->getYPosition().d_offset;
    EXPECT_FLOAT_EQ(y, (480.0f - (250.0f + barra)) / 2.0f - 30.0f);
    EXPECT_FLOAT_EQ(form->buttonBar->getYPosition().d_offset, y + 250.0f);
    EXPECT_EQ(form->buttonBar->getHorizontalAlignment(), CEGUI::HA_CENTRE);

    EXPECT_EQ(salir->getType(), "Felt9/TextButton");
    EXPECT_EQ(cegui07::getText(salir), "Exit");
    EXPECT_EQ(salir->getPixelSize(), CEGUI::Sizef(150, 40));
    EXPECT_EQ(cegui07::getProperty(salir, "NormalTextColour"), "tl:FF888888 tr:FF888888 bl:FF888888 br:FF888888");
    EXPECT_EQ(cegui07::getProperty(salir, "HoverTextColour"), "tl:FFFFFFFF tr:FFFFFFFF bl:FFFFFFFF br:FFFFFFFF");
    ASSERT_FALSE(fontSuiGeneris14.empty()) << "resolved by the window's construction";
    ASSERT_NE(salir->getFont(), nullptr);
    EXPECT_EQ(salir->getFont()->getName(), fontSuiGeneris14);

    // A new display height places both again.
    form->resize(600, 400);
    EXPECT_FLOAT_EQ(form->message->getYPosition().d_offset, (400.0f - (250.0f + barra)) / 2.0f - 30.0f);
    EXPECT_FLOAT_EQ(form->buttonBar->getYPosition().d_offset, form->message->getYPosition().d_offset + 250.0f);
}

TEST_F(FormConnectionErrorTest, TheMessagePulsesFromAlpha100To255AndBackEverySecond) {
    RelojFalso reloj(1000);
    crear();
    const struct {
        std::uint32_t ahora;
        const char* alfa;
        std::uint32_t inicio;
    } pasos[] = {
        {1000, "64", 1000},  // the pulse's start: 100
        {1250, "b1", 1000},  // a quarter: 100 + 0.5 × 155 = 177
        {1500, "ff", 1000},  // the middle: 255
        {1750, "b1", 1000},
        {1999, "64", 1000},  // nearly over: 100 (x truncated)
        {2000, "64", 2000},  // a second passed: the pulse restarts
        {2500, "ff", 2000},
        {9000, "64", 9000},  // long after: restarts at once
    };
    for (const auto& paso : pasos) {
        form->blink(paso.ahora);
        EXPECT_EQ(cegui07::getText(form->message), std::string("[colour='") + paso.alfa + "FFFFFF']" + TEXTO) << paso.ahora;
        EXPECT_EQ(form->blinkStart, paso.inicio) << paso.ahora;
    }
    // Across the 32-bit clock's wrap the difference stays right.
    form->blinkStart = 0xFFFFFF00u;  // 256 ms before the wrap
    form->blink(244);                // 500 ms later
    EXPECT_EQ(cegui07::getText(form->message), "[colour='ffFFFFFF']" + TEXTO);
    EXPECT_EQ(form->blinkStart, 0xFFFFFF00u);
    EXPECT_EQ(FormConnectionError::messageText(300), "[colour='ffFFFFFF']" + TEXTO) << "clamped to two digits";
}

TEST_F(FormConnectionErrorTest, ExitInsideTheBoxClosesItAtOnceAndStopsTheReconnecting) {
    crear();
    boost::property_tree::ptree opciones;
    opciones.put("background", false);
    GUIMessageBox::showContent(form.get(), opciones);
    GUIMessageBox* caja = GUIMessageBox::shared();
    ASSERT_NE(caja, nullptr);
    ASSERT_TRUE(caja->isVisible());
    EXPECT_EQ(caja->content, form.get());
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(juego.mantenerSesion.load(), 1);

    // Drawn over black without the box's background: the message and the button, nothing else.
    caja->getWindow()->setAlpha(1.0f);
    form->blink(form->blinkStart + 500);
    dibujar();
    const int y = static_cast<int>(form->message->getYPosition().d_offset);
    EXPECT_GT(pixelesClaros(0, y, 640, 250, 180), 50) << "the message in white";
    EXPECT_EQ(pixelesClaros(0, 0, 640, y, 40), 0) << "nothing above it";

    clic(form->buttons[0]);
    EXPECT_FALSE(caja->isVisible());
    EXPECT_EQ(juego.mantenerSesion.load(), 0);
}

}  // namespace

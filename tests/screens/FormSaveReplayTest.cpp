// The save-replay form on CEGUI with the real skin: what each showing resets, the two answers
// handed to the saver, a refused save kept open with its error, Enter in the name box as the
// accept button, and cancel.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/CeguiAdapter.h"
#include "gui/GUIMessageBox.h"
#include "gui/GuiPrueba.h"
#include "gui/PantallaGUIAnimada.h"
#include "screens/FormSaveReplay.h"
#include "support/RelojFalso.h"

namespace {

// Scan code for the key-down and key-up calls, not a character: the carriage return (13) that the
// same key produces is injected separately.
constexpr unsigned RETURN_KEY = 28;

// Each test gets a fresh form whose saver and cancel callable write to the fields below. Time
// comes from a fake clock, so a fade moves on only when a test advances that clock and calls
// update.
class FormSaveReplayTest : public GuiPrueba {
protected:
    // Same size as the ScreenSize given to the screen in SetUp; change both together.
    std::array<int, 2> windowSize() const override { return {1024, 400}; }

    void SetUp() override {
        GuiPrueba::SetUp();
        registrarTiposPropios();
        // Text 92 has no colon here, yet the label is expected to read "File name:", so the form
        // adds it.
        cargarDiccionario("en", {{1, "OK"}, {90, "Whole replay"}, {91, "Current shot"}, {92, "File name"},
                                 {93, "Cancel"}, {322, "The replay could not be saved"}});
        installGUIMessageBox();
        reloj = std::make_unique<RelojFalso>(5000);
        pantalla = std::make_unique<PantallaGUIAnimada>(nullptr, nullptr, ScreenSize{1024, 400});
        pantalla->show(nullptr);
        form = std::make_unique<FormSaveReplay>(nullptr, nullptr);
        form->retranslate();
        // Records every attempt, refused ones included, then answers with the current value of
        // `respuesta`. As it captures the fixture, a test can change the answer while the form is
        // open.
        form->saver = [this](const std::string& nombre, bool completo) {
            guardados.push_back(nombre + (completo ? " (whole)" : " (shot)"));
            return respuesta;
        };
        form->onCancelled = [this] { ++cancelados; };
    }
    // Releases in the reverse order of SetUp, so the windows are gone before the clock and the
    // base fixture.
    void TearDown() override {
        form.reset();
        destroySharedMessageBox();
        pantalla.reset();
        reloj.reset();
        GuiPrueba::TearDown();
    }

    // Shows the form and lets it fade in fully.
    void mostrar() {
        form->show(nullptr);
        // The clock moves before the update, which would otherwise find no time passed since the
        // showing.
        reloj->avanzar(2500);
        form->update();
        dibujar();
    }
    // Types `texto` into the focused window, one character at a time.
    static void teclear(const std::string& texto) {
        // Sends one character per byte, so only ASCII text arrives as written; the cast keeps a
        // byte above 127 from turning negative.
        for (char c : texto) cegui07::injectChar(static_cast<unsigned char>(c));
    }
    // Looks for the button bar among the frame's direct children: index 0 accepts, 1 cancels.
    // Gives null when there is no bar.
    CEGUI::Window* boton(std::size_t i) {
        for (std::size_t k = 0; k < form->frame->getChildCount(); ++k) {
            CEGUI::Window* w = form->frame->getChildAtIdx(k);
            if (cegui07::testClassName(w, "GUIBotonera")) return w->getChildAtIdx(i);
        }
        return nullptr;
    }

    std::unique_ptr<RelojFalso> reloj;
    std::unique_ptr<PantallaGUIAnimada> pantalla;
    std::unique_ptr<FormSaveReplay> form;
    std::vector<std::string> guardados;
    bool respuesta = true;
    int cancelados = 0;
};

TEST_F(FormSaveReplayTest, BuildsItsContentInTheFrame) {
    EXPECT_EQ(cegui07::getText(form->wholeReplayOption), "Whole replay");
    EXPECT_EQ(cegui07::getText(form->singleShotOption), "Current shot");
    EXPECT_EQ(cegui07::getText(form->nameLabel), "File name:");
    // CEGUI radio buttons exclude each other only among siblings of the same group, so the two
    // options need one parent.
    EXPECT_EQ(form->wholeReplayOption->getParent(), form->singleShotOption->getParent()) << "one radio group";
    EXPECT_EQ(form->nameBox->getParent()->getParent(), form->frame);
    EXPECT_FLOAT_EQ(form->frame->getPixelSize().d_height, 200.0f);
    EXPECT_FLOAT_EQ(form->nameLabel->getPixelSize().d_width,
                    static_cast<float>(cegui07::renderedTextExtent(form->nameLabel).width))
        << "the label is as wide as its text";
}

TEST_F(FormSaveReplayTest, EveryShowingStartsWithTheWholeReplayAndAnEmptyNameInFocus) {
    // The second round is the real check of the reset: the first leaves the form with the single
    // shot chosen and "old" typed.
    for (int vez = 0; vez < 2; ++vez) {
        mostrar();
        EXPECT_TRUE(form->wholeReplayOption->isSelected()) << vez;
        EXPECT_FALSE(form->singleShotOption->isSelected()) << vez;
        EXPECT_EQ(cegui07::getText(form->nameBox), "") << vez;
        EXPECT_TRUE(form->nameBox->isActive()) << vez;
        // Change both before the form is shown again.
        form->singleShotOption->setSelected(true);
        teclear("old");
        EXPECT_EQ(cegui07::getText(form->nameBox), "old");
        clic(boton(1));
        reloj->avanzar(500);
        form->update();
    }
    EXPECT_EQ(cancelados, 2);
    EXPECT_TRUE(guardados.empty());
}

TEST_F(FormSaveReplayTest, AcceptHandsOverTheNameAndTheChoice) {
    mostrar();
    teclear("my game");
    form->singleShotOption->setSelected(true);
    clic(boton(0));
    EXPECT_EQ(guardados, std::vector<std::string>{"my game (shot)"});
    EXPECT_FALSE(form->isVisible());

    // Nothing is chosen this time, so "(whole)" can only come from the reset on showing, the
    // previous choice having been the single shot.
    mostrar();
    teclear("all of it");
    clic(boton(0));
    EXPECT_EQ(guardados.back(), "all of it (whole)");
}

TEST_F(FormSaveReplayTest, ARefusedSaveStaysOpenWithItsErrorAndTheTypedName) {
    mostrar();
    respuesta = false;
    teclear("x");
    clic(boton(0));
    EXPECT_EQ(cegui07::getText(form->messageLine), "The replay could not be saved");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(cegui07::getText(form->nameBox), "x");

    respuesta = true;
    // Accepts again without retyping; the refused attempt and this one make the two records
    // counted below.
    clic(boton(0));
    EXPECT_EQ(cegui07::getText(form->messageLine), "");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(guardados.size(), 2u);
}

TEST_F(FormSaveReplayTest, EnterInTheNameBoxAcceptsLikeTheButton) {
    mostrar();
    respuesta = false;
    teclear("ab");
    // The refusal makes this Enter visible: the error proves that the saver ran, and the form
    // stays open for the second half.
    cegui07::injectChar(13);
    EXPECT_EQ(cegui07::getText(form->messageLine), "The replay could not be saved");
    EXPECT_EQ(cegui07::getText(form->nameBox), "ab") << "Enter types nothing";
    EXPECT_TRUE(form->isVisible());

    // Return by its scan code, as a key that also carries a character.
    respuesta = true;
    form->nameBox->activate();
    cegui07::injectKeyDown(RETURN_KEY);
    cegui07::injectChar(13);
    cegui07::injectKeyUp(RETURN_KEY);
    // One record for the refused Enter and one for the full key press; a key-down and a character
    // that each accepted could add a third.
    EXPECT_EQ(guardados, (std::vector<std::string>{"ab (whole)", "ab (whole)"}));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(cegui07::getText(form->messageLine), "");
}

TEST_F(FormSaveReplayTest, CancelRunsTheOwnersCallableOnceAndHides) {
    mostrar();
    clic(boton(1));
    EXPECT_EQ(cancelados, 1);
    EXPECT_FALSE(form->isVisible());
    // A hidden window left modal would go on keeping input from the others.
    EXPECT_FALSE(form->getWindow()->getModalState());
    EXPECT_TRUE(guardados.empty());

    // The defaults: accepting saves nothing and closes; cancelling does nothing else.
    FormSaveReplay solo(nullptr, nullptr);
    solo.show(nullptr);
    CEGUI::Window* aceptar = nullptr;
    // boton() searches only the fixture's form, so this one's accept button is looked up here.
    for (std::size_t k = 0; k < solo.frame->getChildCount(); ++k)
        if (cegui07::testClassName(solo.frame->getChildAtIdx(k), "GUIBotonera"))
            aceptar = solo.frame->getChildAtIdx(k)->getChildAtIdx(0);
    ASSERT_NE(aceptar, nullptr);
    clic(aceptar);
    EXPECT_FALSE(solo.isVisible());
}

}  // namespace

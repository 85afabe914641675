// The control-scheme files and the two forms of the controls panel: which files the load form
// lists and under what text (presets hide the user's files of the same name, files without a
// name show their path, unreadable files are left out), saving under a name and reading it
// back, the names refused before any path is built, the load form on CEGUI (its size, its list
// rebuilt on each showing, OK with and without a choice) and the save form (text 321 on a
// refused name, Enter as OK, the name box emptied on each showing).
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/JsonStore.h"
#include "foundation/TextUtils.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIMessageBox.h"
#include "gui/GuiPrueba.h"
#include "gui/PantallaGUIAnimada.h"
#include "players/ControlsProfile.h"
#include "screens/FormsPerfilControles.h"
#include "support/RelojFalso.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string esquema(const std::string& nombre) {
    return nombre.empty() ? "{\"CT_SHOOT\": \"41\"}" : "{\"name\": \"" + nombre + "\", \"CT_SHOOT\": \"41\"}";
}

// The listing's texts, in order.
std::vector<std::string> textos(const std::vector<PerfilControlesListado>& lista) {
    std::vector<std::string> t;
    for (const auto& e : lista) t.push_back(e.texto);
    return t;
}

TEST(PerfilesControles, PresetsWinAndEveryReadableFileIsListedOnce) {
    cuevora::test::TempDir presets;
    cuevora::test::TempDir usuario;
    presets.write("Classic.ini", esquema("Classic"));
    presets.write("more/Left.INI", esquema("Left hand"));
    presets.write("notes.txt", esquema("not a scheme"));
    usuario.write("classic.ini", esquema("My classic"));       // hidden by the preset
    usuario.write("sub/LEFT.ini", esquema("My left"));          // hidden too, in a subfolder
    usuario.write("a/mine.ini", esquema("Same name"));
    usuario.write("b/other.ini", esquema("Same name"));         // another file: listed as well
    const fs::path sinNombre = usuario.write("nameless.ini", esquema(""));
    usuario.write("broken.ini", "{ not json");
    usuario.write("a/twice.ini", esquema("First twice"));
    usuario.write("b/twice.ini", esquema("Second twice"));      // first found wins within a folder

    const auto lista = listarPerfilesControles(presets.path().wstring(), usuario.path().wstring());
    EXPECT_EQ(textos(lista), (std::vector<std::string>{"Classic", "Left hand", "Same name", "First twice",
                                                        "Same name", sinNombre.string()}));
    EXPECT_EQ(fs::path(lista[0].ruta).filename(), "Classic.ini");
    EXPECT_EQ(fs::path(lista[4].ruta).parent_path().filename(), "b");

    // A missing folder lists nothing; the other is still read.
    EXPECT_EQ(listarPerfilesControles((presets.path() / "none").wstring(), L"").size(), 0u);
    EXPECT_EQ(listarPerfilesControles((presets.path() / "none").wstring(), usuario.path().wstring()).size(), 6u);
}

TEST(PerfilesControles, SavedSchemesReadBackAndBadNamesAreRefused) {
    cuevora::test::TempDir carpeta;
    ControlsProfile perfil;
    perfil.teclas[ControlsProfile::CT_SHOOT] = 0x26;
    perfil.teclas[ControlsProfile::CT_ZOOM] = 4;
    perfil.Y_AXIS = 2;
    ASSERT_TRUE(guardarPerfilControles(carpeta.path().wstring(), "Ma config ñ", perfil));
    const fs::path archivo = carpeta.path() / fs::u8path("Ma config ñ.ini");
    ASSERT_TRUE(fs::exists(archivo));
    JsonStore doc;
    ASSERT_TRUE(doc.loadFile(utf8ToWide(archivo.string())));
    EXPECT_EQ(doc.getString("name"), "Ma config ñ");
    EXPECT_EQ(doc.getString("CT_SHOOT"), "26");
    ControlsProfile leido;
    ASSERT_TRUE(leido.loadFile(utf8ToWide(archivo.string())));
    EXPECT_EQ(leido, perfil);
    // Saving again replaces the file.
    perfil.teclas[ControlsProfile::CT_SHOOT] = 'Q';
    ASSERT_TRUE(guardarPerfilControles(carpeta.path().wstring(), "Ma config ñ", perfil));
    ASSERT_TRUE(leido.loadFile(utf8ToWide(archivo.string())));
    EXPECT_EQ(leido.teclas[ControlsProfile::CT_SHOOT], 'Q');

    for (const std::string malo : {"", "a/b", "a\\b", "..", "x..y", "tab\there", "line\n", "bell\x07", "a:b",
                                   "what?", "star*", "pipe|", "\"q\"", "<a>", "bad \xff utf"}) {
        EXPECT_FALSE(nombrePerfilControlesValido(malo)) << malo;
        EXPECT_FALSE(guardarPerfilControles(carpeta.path().wstring(), malo, perfil)) << malo;
    }
    for (const std::string bueno : {"Mine", "left hand 2", "ñandú", "a.b", "-x-"})
        EXPECT_TRUE(nombrePerfilControlesValido(bueno)) << bueno;
    EXPECT_EQ(std::distance(fs::directory_iterator(carpeta.path()), fs::directory_iterator()), 1)
        << "nothing but the one scheme was written";
    EXPECT_FALSE(guardarPerfilControles(L"", "Mine", perfil)) << "no controls folder";
    EXPECT_FALSE(guardarPerfilControles((carpeta.path() / "missing").wstring(), "Mine", perfil));
}

// ---- the forms on CEGUI --------------------------------------------------------------------------

class FormsPerfilControlesTest : public GuiPrueba {
protected:
    std::array<int, 2> windowSize() const override { return {1024, 600}; }

    void SetUp() override {
        GuiPrueba::SetUp();
        registrarTiposPropios();
        cargarDiccionario("en", {{1, "OK"}, {93, "Cancel"}, {311, "Controls scheme"}, {320, "Scheme name"},
                                 {321, "The scheme could not be saved"}});
        installGUIMessageBox();
        reloj = std::make_unique<RelojFalso>(5000);
        pantalla = std::make_unique<PantallaGUIAnimada>(nullptr, nullptr, ScreenSize{1024, 600});
        pantalla->show(nullptr);
        ControlsProfile::fijarCarpetaControles(usuario.path().wstring());
    }
    void TearDown() override {
        ControlsProfile::fijarCarpetaControles(L"");
        cargar.reset();
        guardar.reset();
        destroySharedMessageBox();
        pantalla.reset();
        reloj.reset();
        GuiPrueba::TearDown();
    }
    void paso(int ms = 2500) {
        reloj->avanzar(ms);
        if (GUIMessageBox* caja = GUIMessageBox::shared()) caja->update();
        if (guardar) guardar->update();
        dibujar();
    }
    FormControlsProfileLoad& formCargar() {
        cargar = std::make_unique<FormControlsProfileLoad>(nullptr, nullptr);
        cargar->carpetaPresets = presets.path().wstring();
        cargar->retranslate();
        cargar->setLoadCallback([this](CEGUI::ListboxItem* item) {
            elegidos.push_back(wideToUtf8(*static_cast<const std::wstring*>(item->getUserData())));
        });
        return *cargar;
    }
    void mostrarCarga() {
        GUIMessageBox::showContent(cargar.get(), boost::property_tree::ptree());
        paso();
    }
    std::vector<std::string> itemsCombo() const {
        std::vector<std::string> t;
        for (std::size_t i = 0; i < cargar->combo->getItemCount(); ++i)
            t.push_back(cargar->combo->getListboxItemFromIndex(i)->getText().c_str());
        return t;
    }
    CEGUI::Window* botonGuardar(std::size_t i) {
        for (std::size_t k = 0; k < guardar->frame->getChildCount(); ++k) {
            CEGUI::Window* w = guardar->frame->getChildAtIdx(k);
            if (cegui07::testClassName(w, "GUIBotonera")) return w->getChildAtIdx(i);
        }
        return nullptr;
    }
    static void teclear(const std::string& texto) {
        for (char c : texto) cegui07::injectChar(static_cast<unsigned char>(c));
    }

    cuevora::test::TempDir presets;
    cuevora::test::TempDir usuario;
    std::unique_ptr<RelojFalso> reloj;
    std::unique_ptr<PantallaGUIAnimada> pantalla;
    std::unique_ptr<FormControlsProfileLoad> cargar;
    std::unique_ptr<FormControlsProfileSave> guardar;
    std::vector<std::string> elegidos;
};

TEST_F(FormsPerfilControlesTest, LoadFormListsOnEveryShowingAndHandsOverTheChoice) {
    presets.write("classic.ini", esquema("Classic"));
    usuario.write("CLASSIC.ini", esquema("Mine"));
    formCargar();
    EXPECT_EQ(cargar->getWindow()->getPixelSize(), CEGUI::Sizef(600, 200));
    EXPECT_EQ(cegui07::getText(cargar->label), "Controls scheme:");
    EXPECT_FLOAT_EQ(cargar->combo->getPixelSize().d_width, 250.0f);

    mostrarCarga();
    EXPECT_TRUE(cargar->isVisible());
    EXPECT_EQ(itemsCombo(), std::vector<std::string>{"Classic"});
    // Label and combobox share the x that centres the label.
    const float x = (600.0f - cargar->label->getPixelSize().d_width) / 2.0f;
    EXPECT_FLOAT_EQ(cargar->label->getXPosition().d_offset, x);
    EXPECT_FLOAT_EQ(cargar->combo->getXPosition().d_offset, x);

    // OK without a choice keeps the form open.
    clic(cargar->buttons[0]);
    EXPECT_TRUE(GUIMessageBox::shared()->isVisible());
    EXPECT_TRUE(elegidos.empty());

    // Cancel closes; the next showing lists again, a new file included.
    clic(cargar->buttons[1]);
    paso();
    EXPECT_FALSE(GUIMessageBox::shared()->isVisible());
    const fs::path otro = usuario.write("other.ini", esquema("Other"));
    mostrarCarga();
    ASSERT_EQ(itemsCombo(), (std::vector<std::string>{"Classic", "Other"}));
    EXPECT_EQ(cargar->rutas.size(), 2u);

    cargar->combo->setItemSelectState(std::size_t{1}, true);
    clic(cargar->buttons[0]);
    EXPECT_EQ(elegidos, std::vector<std::string>{otro.string()});
    paso();
    EXPECT_FALSE(GUIMessageBox::shared()->isVisible());
}

TEST_F(FormsPerfilControlesTest, SaveFormRefusesWithText321AndEnterActsAsOk) {
    guardar = std::make_unique<FormControlsProfileSave>(nullptr, nullptr);
    guardar->retranslate();
    std::vector<std::string> nombres;
    guardar->setSaveCallback([&](const std::string& nombre) {
        nombres.push_back(nombre);
        return nombrePerfilControlesValido(nombre);
    });
    EXPECT_EQ(cegui07::getText(guardar->label), "Scheme name:");
    EXPECT_EQ(guardar->nameBox->getPixelSize(), CEGUI::Sizef(250, 30));

    guardar->show(nullptr);
    paso();
    EXPECT_TRUE(guardar->nameBox->isActive()) << "typing goes into the name box";
    // An empty name, then a bad one: text 321, the form stays.
    clic(botonGuardar(0));
    EXPECT_EQ(cegui07::getText(guardar->messageLine), "The scheme could not be saved");
    EXPECT_TRUE(guardar->isVisible());
    guardar->nameBox->activate();
    teclear("../up");
    cegui07::injectChar(13);
    EXPECT_EQ(cegui07::getText(guardar->messageLine), "The scheme could not be saved");
    EXPECT_TRUE(guardar->isVisible());
    // A good name with Enter saves and closes.
    cegui07::setText(guardar->nameBox, "");
    guardar->nameBox->activate();
    teclear("Mine");
    cegui07::injectChar(13);
    EXPECT_EQ(nombres, (std::vector<std::string>{"", "../up", "Mine"})) << "Enter ran OK once";
    paso(500);
    EXPECT_FALSE(guardar->isVisible());

    // The next showing starts with an empty name.
    guardar->show(nullptr);
    paso();
    EXPECT_EQ(cegui07::getText(guardar->nameBox), "");
}

}  // namespace

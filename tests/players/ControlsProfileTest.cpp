// Key bindings in a profile document: the built-in bindings, hexadecimal action codes with a
// decimal vertical-axis setting, and unbound actions given the free letters in order.
#include <gtest/gtest.h>

#include "foundation/JsonStore.h"
#include "players/ControlsProfile.h"
#include "support/TestSupport.h"

#include <fstream>

namespace {

TEST(ControlsProfile, UnboundActionsTakeTheFreeLettersInOrder) {
    JsonStore vacio;
    ControlsProfile c;
    ASSERT_TRUE(c.read(vacio));
    for (int a = 0; a < ControlsProfile::NUM_ACCIONES; ++a) EXPECT_EQ(c.teclas[a], 'A' + a);
    EXPECT_EQ(c.Y_AXIS, 0);
    // The repaired bindings were written back into the document.
    std::vector<std::pair<std::string, std::string>> claves;
    vacio.getTopLevelEntries(claves);
    EXPECT_EQ(claves.size(), 24u);
    EXPECT_EQ(vacio.getString("CT_PASS_SHOT"), "57");

    JsonStore uno;
    uno.putString("CT_SHOOT", "41");
    uno.putString("CT_HELP", "zz");
    uno.putString("Y_AXIS", "10");
    c.read(uno);
    EXPECT_EQ(c.teclas[ControlsProfile::CT_SHOOT], 'A');
    EXPECT_EQ(c.teclas[ControlsProfile::CT_MODIF_SPIN], 'B');
    EXPECT_EQ(c.teclas[ControlsProfile::CT_HELP], 'P');
    EXPECT_EQ(c.Y_AXIS, 10);
}

TEST(ControlsProfile, BuiltInBindingsSurviveAWriteAndARead) {
    const ControlsProfile inicial;
    EXPECT_EQ(inicial.teclas[ControlsProfile::CT_SHOOT], 83);
    EXPECT_EQ(inicial.teclas[ControlsProfile::CT_ZOOM], 1);
    EXPECT_EQ(inicial.teclas[ControlsProfile::CT_SENS_DECR], 109);
    EXPECT_EQ(inicial.Y_AXIS, 1);
    JsonStore d;
    inicial.write(d);
    EXPECT_EQ(d.getString("CT_SENS_INCR"), "6b");
    EXPECT_EQ(d.getString("Y_AXIS"), "1");
    d.putString("otro", "kept");
    ControlsProfile leido;
    leido.teclas.fill(0);
    leido.read(d);
    EXPECT_EQ(leido, inicial);
    EXPECT_EQ(d.getString("otro"), "kept");
}

}  // namespace

namespace {

// A controls folder of its own; the process-wide folder goes back to empty afterwards.
class ControlsProfileArchivos : public ::testing::Test {
protected:
    ~ControlsProfileArchivos() override { ControlsProfile::fijarCarpetaControles(L""); }
    cuevora::test::TempDir carpeta;
    std::wstring ruta(const char* nombre) const { return (carpeta.path() / nombre).wstring(); }
    void escribir(const char* nombre, const std::string& texto) { std::ofstream(carpeta.path() / nombre) << texto; }
};

TEST_F(ControlsProfileArchivos, TheDefaultProfileComesFromDefaultIniOrTheBuiltInBindings) {
    ControlsProfile p;
    p.teclas.fill(7);
    // No folder yet (static initialisation) and then a folder without the file: built-in.
    EXPECT_FALSE(p.loadDefault());
    EXPECT_EQ(p, ControlsProfile());
    ControlsProfile::fijarCarpetaControles(carpeta.path().wstring());
    p.teclas.fill(7);
    EXPECT_FALSE(p.loadDefault());
    EXPECT_EQ(p, ControlsProfile());

    escribir("default.ini", R"({"CT_SHOOT": "20", "CT_ZOOM": "2710", "Y_AXIS": "2", "name": "Mine"})");
    ASSERT_TRUE(p.loadDefault());
    EXPECT_EQ(p.teclas[ControlsProfile::CT_SHOOT], 32);
    // Above 511: kept as it stands (the controllers never match it).
    EXPECT_EQ(p.teclas[ControlsProfile::CT_ZOOM], 0x2710);
    EXPECT_EQ(p.Y_AXIS, 2);
}

TEST_F(ControlsProfileArchivos, AnUnreadableFileLeavesTheProfileUnchanged) {
    ControlsProfile p;
    p.teclas[ControlsProfile::CT_SHOOT] = 'Q';
    const ControlsProfile antes = p;
    escribir("roto.ini", "{ not json");
    EXPECT_FALSE(p.loadFile(ruta("roto.ini")));
    EXPECT_FALSE(p.loadFile(ruta("missing.ini")));
    EXPECT_EQ(p, antes);

    escribir("bad.ini", R"({"CT_SHOOT": "S!", "CT_MODIF_SPIN": "45"})");
    ASSERT_TRUE(p.loadFile(ruta("bad.ini")));
    // Not hexadecimal: 0, then the first free letter.
    EXPECT_EQ(p.teclas[ControlsProfile::CT_SHOOT], 'A');
    EXPECT_EQ(p.teclas[ControlsProfile::CT_MODIF_SPIN], 'E');
    EXPECT_EQ(p.teclas[ControlsProfile::CT_CUE_ANGLE], 'B');
}

}  // namespace

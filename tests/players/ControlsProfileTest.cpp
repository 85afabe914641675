// Key bindings in a profile document: the built-in bindings, hexadecimal action codes with a
// decimal vertical-axis setting, and unbound actions given the free letters in order.
#include <gtest/gtest.h>

#include "foundation/JsonStore.h"
#include "players/ControlsProfile.h"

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

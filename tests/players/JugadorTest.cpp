// Player profiles on real files in a temporary players folder: loading with the corrections of
// every range, the identity checks, bad documents and values, saving (key order, numbered
// copies, a profile that survives a save and a load), display names, avatar paths, copies and
// the practice-records store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "PerfilPrueba.h"
#include "foundation/JsonStore.h"
#include "physics/Flecha.h"
#include "physics/Porra.h"
#include "physics/Taco.h"
#include "players/PlayerStatsRepositoryLocal.h"
#include "players/RutasAvatar.h"
#include "support/RegistroCapturado.h"

using namespace perfil_prueba;
namespace fs = std::filesystem;

namespace {

using Perfiles = CarpetaPerfiles;

const auto& cat() { return cuevora::test::catalogoTacos(); }

// Only the name display mode varies. The profile is built in memory and has no file path, which
// the tests for saving and for the records store rely on.
Jugador anaRuiz(std::int32_t modo = 0) { return Jugador("Ana", "Ruiz", "Pike", modo, "es", "ab12", false, 0, 0, false); }

// ---- loading ----------------------------------------------------------------------------------

struct CasoCarga {
    const char* nombre;
    // The keys this case sets in the profile document, each with its value as raw JSON text; q()
    // is used where the value is a quoted string.
    Claves claves;
    // Reduces the loaded profile to one double, so that booleans, integers, floats and doubles
    // share one table. A case that watches two fields packs them into one number.
    std::function<double(const Jugador&)> campo;
    double esperado;
};

// The comparison is exact, so an expected value must go through float as well: 0.6f widened to
// double is not equal to the double 0.6.
double f(float v) { return static_cast<double>(v); }

TEST_F(Perfiles, LoadingCorrectsEachKeyIntoItsRange) {
    // Three cases pack two fields. Accumulation 10 with sampling 10 limits sampling to 10 / 4 = 2,
    // so 10 * 100 + 2 = 1002. A view angle of -4 becomes 0 and deflection is on, so 0 * 10 + 1 =
    // 1. An infinite m falls back to 0 and a NaN c to 1, so 0 * 10 + 1 = 1. For ranged values, NaN
    // gives the default while infinity goes to the nearer limit: fov gives 30 and 120.
    const std::vector<CasoCarga> casos = {
        {"elevation above 10", {{"initialCueElevation", q("12")}}, [](const Jugador& j) { return j.preferencias().initialCueElevation; }, 10.0},
        {"back swing below 0.25", {{"maxBackSwing", q("0.1")}}, [](const Jugador& j) { return f(j.preferencias().maxBackSwing); }, 0.25},
        {"aim lines above 2", {{"assistances", "{\"aimLines\": \"3\"}"}}, [](const Jugador& j) { return double(j.preferencias().aimLines); }, 2},
        {"head tilt below 0", {{"headTilt", q("-1")}}, [](const Jugador& j) { return f(j.preferencias().headTilt); }, 0.0},
        {"stroke speed factor above 1", {{"backStrokeSpeedFactor", q("1.5")}}, [](const Jugador& j) { return f(j.preferencias().backStrokeSpeedFactor); }, 1.0},
        {"fov below 20", {{"fov", q("10")}}, [](const Jugador& j) { return f(j.preferencias().fov); }, 20.0},
        {"Xsens above 1", {{"Xsens", q("1.5")}}, [](const Jugador& j) { return f(j.preferencias().Xsens); }, f(0.6f)},
        {"Ysens 50 kept", {{"Ysens", q("50")}}, [](const Jugador& j) { return f(j.preferencias().Ysens); }, 50.0},
        {"Ysens 0", {{"Ysens", q("0")}}, [](const Jugador& j) { return f(j.preferencias().Ysens); }, f(0.4f)},
        {"Ysens missing", {}, [](const Jugador& j) { return f(j.preferencias().Ysens); }, f(0.4f)},
        {"sampling a quarter of the accumulation", {{"shotSpeedAccum", q("10")}, {"shotSampling", q("10")}},
         [](const Jugador& j) { return j.preferencias().shotSpeedAccum * 100.0 + j.preferencias().shotSampling; }, 1002},
        {"sampling 0", {{"shotSampling", q("0")}}, [](const Jugador& j) { return double(j.preferencias().shotSampling); }, 1},
        {"negative accumulation", {{"shotSpeedAccum", q("-1")}}, [](const Jugador& j) { return double(j.preferencias().shotSpeedAccum); }, 250},
        {"head distance below 0.25", {{"initialHeadToBallDistance", q("0.1")}}, [](const Jugador& j) { return j.preferencias().initialHeadToBallDistance; }, 0.25},
        {"tip distance above 0.06", {{"distTipCueball", q("1")}}, [](const Jugador& j) { return f(j.getDistTipCueball()); }, f(0.06f)},
        {"aiming mode above 2", {{"englishAimingMode", q("9")}}, [](const Jugador& j) { return double(j.preferencias().englishAimingMode); }, 2},
        // The four aids are read from the nested object only.
        {"straight shot in assistances", {{"assistances", "{\"straightShot\": \"1\"}"}}, [](const Jugador& j) { return double(j.preferencias().straightShot); }, 1},
        {"straight shot at the top level", {{"straightShot", q("1")}}, [](const Jugador& j) { return double(j.preferencias().straightShot); }, 0},
        {"view angle in assistances", {{"assistances", "{\"aid_viewAngle\": \"-4\", \"shaftDeflection\": \"true\"}"}},
         [](const Jugador& j) { return j.preferencias().aid_viewAngle * 10.0 + j.preferencias().shaftDeflection; }, 1},
        // A missing key reads as the file's default, not a new profile's.
        {"invert_y missing", {}, [](const Jugador& j) { return double(j.preferencias().invert_y); }, 0},
        {"bool text false", {{"resetCue", q("false")}}, [](const Jugador& j) { return double(j.preferencias().resetCue); }, 0},
        // Values that do not convert, and not-a-number or infinite floating texts.
        {"fov not a number", {{"fov", q("wide")}}, [](const Jugador& j) { return f(j.preferencias().fov); }, 30.0},
        {"fov NaN", {{"fov", q("nan")}}, [](const Jugador& j) { return f(j.preferencias().fov); }, 30.0},
        {"fov infinite", {{"fov", q("inf")}}, [](const Jugador& j) { return f(j.preferencias().fov); }, 120.0},
        {"Xsens NaN", {{"Xsens", q("NaN")}}, [](const Jugador& j) { return f(j.preferencias().Xsens); }, f(0.6f)},
        {"elevation -infinity", {{"initialCueElevation", q("-inf")}}, [](const Jugador& j) { return j.preferencias().initialCueElevation; }, 0.0},
        {"tip distance NaN", {{"distTipCueball", q("nan")}}, [](const Jugador& j) { return f(j.getDistTipCueball()); }, f(0.003f)},
        {"input curve infinite", {{"inputCurve_m", q("inf")}, {"inputCurve_c", q("nan")}},
         [](const Jugador& j) { return j.getInputCurveM() * 10 + j.getInputCurveC(); }, 1.0},
        {"huge head distance", {{"initialHeadToBallDistance", q("1e300")}}, [](const Jugador& j) { return j.preferencias().initialHeadToBallDistance; }, 2.5},
        {"action not an integer", {{"actionAfterStroke", q("x3")}}, [](const Jugador& j) { return double(j.preferencias().actionAfterStroke); }, 2},
        {"uid not a number", {{"uid", q("abc")}}, [](const Jugador& j) { return double(j.getUid()); }, 0},
    };
    for (const CasoCarga& c : casos) {
        // The cases share the assertion below, so the trace is what names the failing one.
        SCOPED_TRACE(c.nombre);
        const auto j = cargar(c.claves);
        EXPECT_EQ(c.campo(*j), c.esperado);
    }
}

TEST_F(Perfiles, IdentityAndNationality) {
    auto j = cargar({{"nationality", q("ES")}, {"avatarHash", q("AB12")}, {"uid", q("77")}, {"pub_uid", q("42")},
                     {"online", q("1")}, {"nameDisplayMode", q("1")}});
    EXPECT_EQ(j->getNombre(), "Ana");
    EXPECT_EQ(j->getIdentificador(), "Pike");
    // Loading lowers the case of the nationality and the avatar digest: "ES" becomes "es" and
    // "AB12" becomes "ab12".
    EXPECT_EQ(j->getNationality(), "es");
    EXPECT_EQ(j->getAvatarHash(), "ab12");
    EXPECT_EQ(j->getUid(), 77u);
    EXPECT_EQ(j->getPubUid(), 42u);
    EXPECT_TRUE(j->isOnline());
    EXPECT_EQ(j->getNombreMostrado(), "Ana 'Pike' Ruiz");
    EXPECT_EQ(j->getRutaArchivo(), ancha(dir.path() / "ana.ply"));
    EXPECT_EQ(j->getMiembros(), std::vector<Jugador*>{j.get()});
    // An empty nationality and an absent one both end up as "us".
    EXPECT_EQ(cargar({{"nationality", q("")}})->getNationality(), "us");
    EXPECT_EQ(cargar({})->getNationality(), "us");

    // A new profile keeps its values as given and has the new-profile preferences.
    const Jugador nuevo("Ana", "Ruiz", "Pike", 0, "ES", "AB", true, 3, 4, true);
    // The constructor does not lower the case as loading does, so "ES" stays. It also starts with
    // invert_y and straightShot on, while a file that lacks those keys loads with them off.
    EXPECT_EQ(nuevo.getNationality(), "ES");
    EXPECT_TRUE(nuevo.preferencias().invert_y);
    EXPECT_TRUE(nuevo.preferencias().straightShot);
    EXPECT_EQ(nuevo.preferencias().aimLines, 1);
    EXPECT_TRUE(nuevo.isRemoto());
    EXPECT_EQ(nuevo.getEnSala(), 1);
    EXPECT_EQ(nuevo.getValoracion(), 1500.0f);
    EXPECT_TRUE(nuevo.getRutaArchivo().empty());
}

TEST_F(Perfiles, NicknameAndSurnameLengths) {
    // Both lengths are the longest accepted: 25 bytes for the nickname and 50 for the surname. One
    // more byte in either makes the load throw, as the cases further down check.
    const std::string n25(25, 'n'), s50(50, 's');
    const auto bien = cargar({{"nickname", q(n25)}, {"surname", q(s50)}});
    EXPECT_EQ(bien->getNickname(), n25);
    EXPECT_EQ(bien->getSurname(), s50);

    const fs::path largo = escribir("largo.ply", {{"nickname", q(n25 + "n")}});
    try {
        cargarArchivo(largo);
        // Without this line a load that wrongly succeeds would leave the try block quietly and the
        // test would pass.
        ADD_FAILURE() << "a 26-byte nickname loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Unsupported nickname for player " + largo.string());
    }
    // Both fields are bad here, and the nickname alone is enough to fail, as the last check of
    // this test shows. The message expected below names the surname, which fixes the order of the
    // two checks.
    const fs::path sinApellido = escribir("sin.ply", {{"surname", q("")}, {"nickname", "-"}});
    try {
        cargarArchivo(sinApellido);
        ADD_FAILURE() << "an empty surname loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Unsupported surname for player " + sinApellido.string());
    }
    EXPECT_THROW(cargar({{"surname", q(s50 + "s")}}), std::runtime_error);
    EXPECT_THROW(cargar({{"nickname", "-"}}), std::runtime_error);
}

TEST_F(Perfiles, DocumentsThatAreNotProfilesFailToLoad) {
    // Broken JSON, plain text and a missing file are held only to std::exception, so the exact
    // type is left open. The name of 257 bytes must give a runtime_error, as the other identity
    // checks do.
    EXPECT_THROW(cargarArchivo(dir.write("roto.ply", "{\"name\": \"Ana\", ")), std::exception);
    EXPECT_THROW(cargarArchivo(dir.write("texto.ply", "Ana Ruiz")), std::exception);
    EXPECT_THROW(cargarArchivo(dir.path() / "nadie.ply"), std::exception);
    EXPECT_THROW(cargar({{"name", q(std::string(257, 'a'))}}), std::runtime_error);
    // Cue entries that are not objects are passed over.
    const auto j = cargar({{"cues", "[\"x\", 5, [], {\"cue\": \"Orbis Ash Three-Quarter\"}]"}});
    EXPECT_EQ(j->getTacosPropios().size(), 1u);
    // A cue list that is a text instead of an array does not stop the profile from loading.
    EXPECT_NO_THROW(cargar({{"cues", q("none")}}));
}

// ---- saving -----------------------------------------------------------------------------------

TEST_F(Perfiles, AProfileWithoutAnyPathIsNotSaved) {
    // The work folder is the empty test folder, so a file written under a relative or empty name
    // would show up in the is_empty check.
    cuevora::test::WorkFolderScope trabajo(dir.path());
    Jugador nuevo = anaRuiz();
    EXPECT_FALSE(nuevo.guardarPerfil());
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // With no path there is nothing to delete and the answer is true. A profile whose file has
    // already gone answers false instead, as the DeletingTheFile test checks.
    EXPECT_TRUE(nuevo.borrarArchivo());
}

TEST_F(Perfiles, KeysAreWrittenInTheFileOrder) {
    Jugador nuevo = anaRuiz();
    nuevo.agregarTaco(cat().porra("Tessera Classic Maple"), cat().flecha("Tessera Standard 13"), 0.7);
    const fs::path ruta = dir.path() / "ana.ply";
    ASSERT_TRUE(nuevo.guardarPerfil(ancha(ruta)));
    // Saving to a given path makes it the profile's own path, so later saves can leave the
    // argument out.
    EXPECT_EQ(nuevo.getRutaArchivo(), ancha(ruta));

    JsonStore leido;
    ASSERT_TRUE(leido.loadFile(ancha(ruta)));
    std::vector<std::pair<std::string, std::string>> entradas;
    leido.getTopLevelEntries(entradas);
    std::vector<std::string> claves;
    for (const auto& e : entradas) claves.push_back(e.first);
    // The vector is compared whole, so a key that is added, dropped or moved fails the test. The
    // control bindings follow "cues" in the order of their action index, and Y_AXIS closes the
    // document.
    std::vector<std::string> esperadas = {
        "name", "surname", "nickname", "nationality", "avatarHash", "uid", "pub_uid", "assistances", "trackingLines",
        "backStrokeSpeedFactor", "useControlInterpolation", "maxBackSwing", "Ysens", "Xsens", "animationStepBack",
        "invert_x", "invert_y", "shotSampling", "shotSpeedAccum", "inputCurve_m", "inputCurve_c",
        "camTurnMotionSpeed", "camUseSmooth", "resetCue", "initialCueElevation", "online", "fov", "gamerulesTips",
        "showBIHSignal", "nameDisplayMode", "actionAfterStroke", "englishAimingMode", "initialHeadToBallDistance",
        "distTipCueball", "headTilt", "cues"};
    for (int a = 0; a < ControlsProfile::NUM_ACCIONES; ++a) esperadas.emplace_back(ControlsProfile::nombreAccion(a));
    esperadas.emplace_back("Y_AXIS");
    EXPECT_EQ(claves, esperadas);

    std::vector<std::pair<std::string, std::string>> nombres;
    // The four aids live in a nested object, so the top-level list above does not reach them. They
    // are collected as ordered pairs to check their order too, with booleans written as 1 and 0.
    for (const auto& [clave, valor] : leido.getChild("assistances")) nombres.emplace_back(clave, valor.data());
    EXPECT_EQ(nombres, (std::vector<std::pair<std::string, std::string>>{
                           {"aimLines", "1"}, {"straightShot", "1"}, {"shaftDeflection", "0"}, {"aid_viewAngle", "1"}}));
    EXPECT_EQ(leido.getString("distTipCueball"), "0.003");
    // Bindings are stored in hexadecimal without a prefix: the built-in key 83 is written as "53".
    // Y_AXIS, next to them, is decimal.
    EXPECT_EQ(leido.getString("CT_SHOOT"), "53");
    EXPECT_EQ(leido.getString("Y_AXIS"), "1");
}

TEST_F(Perfiles, AFirstSaveHasNothingToKeepAndSaysNothing) {
    // The capture has to exist before the first save, because the check below expects the log to
    // be still empty after it.
    cuevora::test::RegistroCapturado registro;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Jugador nuevo = anaRuiz();
    ASSERT_TRUE(nuevo.guardarPerfil(ancha(dir.path() / "Ace.ply")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(registro.texto(), "");
    EXPECT_FALSE(fs::exists(dir.path() / "Ace.ply.1"));
    // The next save keeps the first file, and notes it in the program's log only.
    ASSERT_TRUE(nuevo.guardarPerfil());
    EXPECT_TRUE(fs::exists(dir.path() / "Ace.ply.1"));
    // The whole log is compared, so it also proves that the second save added this one line and
    // nothing else.
    EXPECT_EQ(registro.texto(), "Backup created: " + (dir.path() / "Ace.ply.1").string() + "\n");
}

TEST_F(Perfiles, OldFilesAreKeptAsAtMostFiveNumberedCopies) {
    // The file that gets replaced here holds only 50 blanks, and no numbered copy of it is made.
    const fs::path pequeno = dir.write("corto.ply", std::string(50, ' '));
    Jugador nuevo = anaRuiz();
    ASSERT_TRUE(nuevo.guardarPerfil(ancha(pequeno)));
    EXPECT_FALSE(fs::exists(dir.path() / "corto.ply.1"));

    const fs::path ruta = escribir("ana.ply", {});
    auto j = cargarArchivo(ruta);
    // Seven saves replace seven files, two more than the five copies that may remain, so the limit
    // is really reached.
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(j->guardarPerfil());
    std::set<std::string> copias;
    // The trailing dot in the prefix leaves out ana.ply itself, and the set makes the listing
    // order of the folder irrelevant.
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("ana.ply.", 0) == 0) copias.insert(e.path().filename().string());
    EXPECT_EQ(copias, (std::set<std::string>{"ana.ply.1", "ana.ply.2", "ana.ply.3", "ana.ply.4", "ana.ply.5"}));
    // Every save kept the file it replaced, and each copy is a whole profile.
    EXPECT_EQ(cuevora::test::readFile(dir.path() / "ana.ply.1"), cuevora::test::readFile(ruta));
    EXPECT_NO_THROW(cargarArchivo(dir.path() / "ana.ply.5"));
}

TEST_F(Perfiles, ASavedProfileLoadsBackWhole) {
    auto j = cargar({{"nationality", q("PT")}, {"avatarHash", q("beef")}, {"uid", q("9")}, {"pub_uid", q("10")},
                     {"online", q("1")}, {"nameDisplayMode", q("2")},
                     {"cues", R"([{"cue": "Tessera Break Jump", "shaft": "Tessera Break Phenolic"},
                                 {"cue": "Orbis Ash Three-Quarter"},
                                 {"cue": "Tessera Classic Maple", "shaft": "Tessera Low Deflection 12.5"}])"}});
    // This is a reference into j, so each assignment below changes what is saved, and the same
    // object later serves as the expected value. The values must lie within the ranges that
    // loading enforces, or they would come back corrected and the comparison would fail.
    PreferenciasJugador& p = j->preferencias();
    p.straightShot = false;
    p.shaftDeflection = true;
    p.aid_viewAngle = 2;
    p.aimLines = 0;
    p.trackingLines = true;
    // Fractions such as 0.25, 12.5 and 1.25 have an exact binary form, so the trip through decimal
    // text cannot shift them.
    p.Xsens = 0.25f;
    p.Ysens = 12.5f;
    p.invert_x = true;
    p.invert_y = true;
    p.useControlInterpolation = false;
    p.backStrokeSpeedFactor = 0.5f;
    p.maxBackSwing = 1.25f;
    p.shotSpeedAccum = 100;
    // Loading limits sampling to a quarter of the accumulation. With 100 above, the limit is 25,
    // so 20 comes back as it was.
    p.shotSampling = 20;
    p.actionAfterStroke = 4;
    p.englishAimingMode = 1;
    p.initialCueElevation = 7.5;
    p.resetCue = false;
    p.fov = 45.0f;
    p.camTurnMotionSpeed = 0.75f;
    p.camUseSmooth = true;
    p.headTilt = 0.5f;
    p.initialHeadToBallDistance = 2.0;
    p.animationStepBack = false;
    p.gamerulesTips = true;
    p.showBIHSignal = false;
    p.controles.teclas[ControlsProfile::CT_SHOOT] = 0x51;
    p.controles.Y_AXIS = 0;
    // The tip distance and the input curve are set on the player, outside the preferences object,
    // so they need their own checks after the load.
    j->setDistTipCueball(0.005f);
    j->setInputCurve(0.5, 2.0);
    const fs::path copia = dir.path() / "copia.ply";
    ASSERT_TRUE(j->guardarPerfil(ancha(copia)));

    const auto k = cargarArchivo(copia);
    EXPECT_EQ(k->getNombre(), "Ana");
    EXPECT_EQ(k->getSurname(), "Ruiz");
    EXPECT_EQ(k->getNickname(), "Pike");
    EXPECT_EQ(k->getNationality(), "pt");
    EXPECT_EQ(k->getAvatarHash(), "beef");
    EXPECT_EQ(k->getUid(), 9u);
    EXPECT_EQ(k->getPubUid(), 10u);
    EXPECT_TRUE(k->isOnline());
    EXPECT_EQ(k->getNameDisplayMode(), 2);
    // Every stored preference came back; the two that are not stored kept their defaults.
    EXPECT_TRUE(k->preferencias() == p);
    EXPECT_EQ(k->getDistTipCueball(), 0.005f);
    EXPECT_EQ(k->getInputCurveM(), 0.5);
    EXPECT_EQ(k->getInputCurveC(), 2.0);

    // The size must be asserted before the loop, which indexes both lists up to three. One entry
    // in the file names no shaft, and it has to come back in its place as well.
    ASSERT_EQ(k->getTacosPropios().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const Taco& a = *j->getTacosPropios()[i];
        const Taco& b = *k->getTacosPropios()[i];
        EXPECT_EQ(b.getNombre(), a.getNombre());
        EXPECT_EQ(b.getPorra(), a.getPorra());
        EXPECT_EQ(b.tipHardness, a.tipHardness);
        // The rest gap and the pull-back of a loaded cue follow the profile's distTipCueball and
        // maxBackSwing, so they are compared with the values set above and not with the cue in j.
        EXPECT_EQ(b.restGap, 0.005f);
        EXPECT_EQ(b.maxPullBack, 1.25f);
    }
    EXPECT_EQ(k->getHash(), j->getHash());
}

// ---- names, avatar, copies, records -----------------------------------------------------------

TEST(JugadorNombres, DisplayModes) {
    EXPECT_EQ(anaRuiz(1).getNombreMostrado(), "Ana 'Pike' Ruiz");
    EXPECT_EQ(anaRuiz(2).getNombreMostrado(), "Pike");
    // A mode outside the known ones falls back to the same form as mode 0, name and surname.
    EXPECT_EQ(anaRuiz(7).getNombreMostrado(), "Ana Ruiz");
    EXPECT_EQ(anaRuiz(0).getNombreMostrado(), "Ana Ruiz");
    // The surname comes before the nickname in the arguments, although the nickname stands in the
    // middle of the result.
    EXPECT_EQ(formatearNombreJugador(1, "A", "C", "B"), "A 'B' C");
}

TEST(JugadorNombres, AvatarFilesStayInTheAvatarFolder) {
    cuevora::test::TempDir dir;
    const std::wstring carpeta = ancha(dir.path() / "avatar");
    // The avatar folder is shared by the whole process. It is cleared at the end of the test so
    // that later tests do not build paths into a temporary folder that has gone.
    setCarpetaAvatar(carpeta);
    Jugador online("Ana", "Ruiz", "Pike", 0, "es", "ab12", true, 7, 42, false);
    // An online player's picture is named from the number 42 and the digest, and the 7 plays no
    // part. An offline player's is named from the nickname.
    EXPECT_EQ(online.rutaAvatar(), carpeta + L"/42_ab12_online.png");
    EXPECT_EQ(anaRuiz().rutaAvatar(), carpeta + L"/Pike.png");

    // Names from profile data cannot leave the folder.
    for (const char* nick : {"../../etc/passwd", "..", "a\\..\\b", "x\n\001"}) {
        SCOPED_TRACE(nick);
        const Jugador raro("Ana", "Ruiz", nick, 0, "es", "", false, 0, 0, false);
        const fs::path p(wideToUtf8(raro.rutaAvatar()));
        // The parent must be exactly the avatar folder, so no separator from the nickname may
        // survive as a path step. The next check also rules out two dots in a row within the file
        // name.
        EXPECT_EQ(p.parent_path(), dir.path() / "avatar");
        EXPECT_EQ(p.filename().string().find(".."), std::string::npos);
    }
    // Dots and slashes are dropped from the digest while letters keep their case, so "../AB/cd"
    // becomes "ABcd".
    EXPECT_EQ(rutaAvatarOnline(42, "../AB/cd"), carpeta + L"/42_ABcd_online.png");
    setCarpetaAvatar(L"");
}

TEST(JugadorNombres, StaleOnlineAvatarsOfThePlayerGoOthersStay) {
    cuevora::test::TempDir dir;
    const fs::path carpeta = dir.path() / "avatar";
    fs::create_directories(carpeta);
    setCarpetaAvatar(ancha(carpeta));
    // Purging for player 12 with digest ab12 should remove two of these: 12_old9_online.png and
    // 12_OLD8_ONLINE.PNG, whose suffix matches in any case. The others differ in one respect each,
    // such as id 123, which merely begins with 12, a dot in the digest, or a further extension.
    const std::vector<std::string> nombres{"12_ab12_online.png", "12_old9_online.png", "12_OLD8_ONLINE.PNG",
                                           "123_old9_online.png", "5_old9_online.png", "12_x.y_online.png",
                                           "12.png", "12_old9_online.png.bak", "12_a_online.png"};
    for (const std::string& n : nombres) std::ofstream(carpeta / n) << "png";
    // Ids that are not plain numbers touch nothing.
    for (const char* id : {"", "1.*", "../12", "12 "}) purgarAvataresAntiguos(id, "ab12");
    // All the files must still be there, which also gives the purge below a known starting point.
    for (const std::string& n : nombres) EXPECT_TRUE(fs::exists(carpeta / n)) << n;

    // A digest of one character is not one of the player's cached pictures: it stays.
    purgarAvataresAntiguos("12", "ab12");
    const std::vector<std::string> quedan{"12_ab12_online.png", "123_old9_online.png", "5_old9_online.png",
                                          "12_x.y_online.png",  "12.png",              "12_old9_online.png.bak",
                                          "12_a_online.png"};
    for (const std::string& n : nombres) {
        // Every name is checked in both directions: those listed must remain and the rest must be
        // gone.
        const bool queda = std::find(quedan.begin(), quedan.end(), n) != quedan.end();
        EXPECT_EQ(fs::exists(carpeta / n), queda) << n;
    }
    // The digest is compared exactly: another case is another picture.
    purgarAvataresAntiguos("12", "AB12");
    EXPECT_FALSE(fs::exists(carpeta / "12_ab12_online.png"));
    setCarpetaAvatar(L"");
}

TEST_F(Perfiles, ACopyKeepsWhichCueListIsInUse) {
    Jugador original = anaRuiz();
    original.agregarTaco(cat().porra("Tessera Classic Maple"), cat().flecha("Tessera Standard 13"), 0.7);
    original.agregarTaco(cat().porra("Orbis Ash Three-Quarter"), nullptr, 0.7);
    // This switches the list that agregarTaco fills. The two cues before it go to the player's own
    // list and the one after it to the match list, which gives the sizes 2 and 1 checked on the
    // copy.
    original.usarTacosPartida();
    original.agregarTaco(cat().porra("Orbis Carom Ebony"), cat().flecha("Orbis Carom 11.75"), 0.7);
    original.seleccionarTaco(1);
    original.setTacoPartida(1);
    original.preferencias().fov = 60.0f;
    original.preferencias().controles.teclas[0] = 0x20;
    original.setInputCurve(3.0, 4.0);
    original.setValoracion(1800.0f);
    original.setPresente(1);

    const Jugador copia(original);
    EXPECT_TRUE(copia.usaTacosPartida());
    ASSERT_EQ(copia.getTacosPartida().size(), 1u);
    ASSERT_EQ(copia.getTacosPropios().size(), 2u);
    EXPECT_EQ(copia.getTacosPartida()[0]->getNombre(), original.getTacosPartida()[0]->getNombre());
    // The names match but the pointers differ: the copy has cue objects of its own, so changing a
    // cue in one player leaves the other alone.
    EXPECT_NE(copia.getTacosPartida()[0], original.getTacosPartida()[0]);
    EXPECT_EQ(copia.getTacosPropios()[1]->getNombre(), original.getTacosPropios()[1]->getNombre());
    EXPECT_EQ(copia.getHash(), original.getHash());
    // The selection is not carried over. The copy starts at cue 0 with no match cue, shown as -1,
    // whatever was chosen in the original.
    EXPECT_EQ(copia.getIndiceTaco(), 0);
    EXPECT_EQ(copia.getTacoPartida(), -1);

    EXPECT_EQ(copia.getNombre(), "Ana");
    EXPECT_EQ(copia.getIdentificador(), "Pike");
    EXPECT_EQ(copia.getValoracion(), 1800.0f);
    EXPECT_EQ(copia.getPresente(), 1);
    EXPECT_EQ(copia.preferencias().fov, 60.0f);
    EXPECT_EQ(copia.preferencias().controles, original.preferencias().controles);
    // The input curve is left behind too: 3 and 4 were set on the original, and the copy has the
    // defaults 0 and 1. Rating, presence and preferences do come across.
    EXPECT_EQ(copia.getInputCurveM(), 0.0);
    EXPECT_EQ(copia.getInputCurveC(), 1.0);
    // The member list must point to the copy itself. A list copied as it stands would still point
    // to the original and dangle once that was destroyed. The cast is needed only because the list
    // holds non-const pointers.
    EXPECT_EQ(copia.getMiembros(), std::vector<Jugador*>{const_cast<Jugador*>(&copia)});
}

TEST_F(Perfiles, CopyingPreferencesLeavesIdentityAndInputCurve) {
    Jugador destino("Luis", "Gil", "Lu", 2, "pt", "", false, 0, 0, false);
    destino.agregarTaco(cat().porra("Tessera Classic Maple"), cat().flecha("Tessera Standard 13"), 0.7);
    // The source carries an input curve of its own, so the check for 0 below shows that it was
    // left out and not that it was missing.
    auto origen = cargar({{"fov", q("90")}, {"distTipCueball", q("0.01")}, {"inputCurve_m", q("2")}});
    destino.copiarPreferencias(*origen);
    EXPECT_EQ(destino.preferencias().fov, 90.0f);
    // The tip distance is copied although it is read from the player and not from the preferences
    // object.
    EXPECT_EQ(destino.getDistTipCueball(), 0.01f);
    EXPECT_EQ(destino.getTacoActual()->restGap, 0.003f);  // the cues keep theirs
    EXPECT_EQ(destino.getInputCurveM(), 0.0);
    EXPECT_EQ(destino.getNickname(), "Lu");
    EXPECT_EQ(destino.getNameDisplayMode(), 2);
}

TEST_F(Perfiles, RecordsStoreIsMadeOnceBesideTheProfile) {
    auto local = cargar({});
    // The vector has its full size before the threads start, and each thread writes only its own
    // slot, so the slots need no lock.
    std::vector<std::shared_ptr<PlayerStatsRepositoryLocal>> vistos(8);
    {
        std::vector<std::thread> hilos;
        for (std::size_t i = 0; i < vistos.size(); ++i)
            hilos.emplace_back([&, i] { vistos[i] = local->abrirEstadisticas(); });
        // Every thread must finish before the slots are read. The checks then expect one shared
        // store, even though eight threads may have asked for it at once.
        for (auto& h : hilos) h.join();
    }
    for (const auto& v : vistos) EXPECT_EQ(v, vistos[0]);
    // An offline store is identified by the nickname and an online one by the uid, here 42. The
    // file name comes from the profile's own, so ana.ply gives ana_records.dat in the same folder.
    EXPECT_EQ(vistos[0]->getIdentificador(), "Pike_offline");
    EXPECT_EQ(vistos[0]->getRuta(), ancha(dir.path() / "ana_records.dat"));

    const auto online = cargarArchivo(escribir("online_42.ply", {{"uid", q("42")}, {"online", q("1")}}));
    EXPECT_EQ(online->abrirEstadisticas()->getIdentificador(), "42_online");
    EXPECT_EQ(online->abrirEstadisticas()->getRuta(), ancha(dir.path() / "online_42_records.dat"));
    // A player without a profile file still gets a store, but one with an empty path.
    EXPECT_TRUE(anaRuiz().abrirEstadisticas()->getRuta().empty());
}

TEST_F(Perfiles, DeletingTheFile) {
    auto j = cargar({});
    EXPECT_TRUE(j->borrarArchivo());
    EXPECT_FALSE(fs::exists(dir.path() / "ana.ply"));
    // The second call finds no file and reports false, although the profile still has its path.
    EXPECT_FALSE(j->borrarArchivo());
}

TEST(JugadorPersona, AnswersAsAPerson) {
    Jugador j = anaRuiz();
    EXPECT_TRUE(j.esHumano());
    EXPECT_TRUE(j.esJugadorIndividual());
    EXPECT_EQ(j.getNumMiembros(), 1);
    EXPECT_FALSE(j.getMarcaEquipo());
    // A single person is the only member, so the index is ignored: 5 and -1 both give the player
    // itself, with no range error.
    EXPECT_EQ(j.getMiembro(5), &j);
    EXPECT_EQ(j.getJugador(-1), &j);
    const OpcionesGolpe o = j.getOpcionesGolpe();
    // The six options are gathered into one vector so that a single comparison covers them all and
    // a failure prints the full set.
    EXPECT_EQ(std::vector<int>({o.squirt, o.velocidadApuntada, o.ajustarCurva, o.offsetDirecto, o.sinModelo, o.dispersion}),
              std::vector<int>({1, 1, 1, 0, 0, 0}));
    j.preferencias().shaftDeflection = true;
    // The options are worked out from the preferences at each call. Turning shaftDeflection on
    // after the first call changes squirt from 1 to 0 in the next one, while the set already taken
    // in o stays as it was.
    EXPECT_EQ(j.getOpcionesGolpe().squirt, 0);
}

}  // namespace

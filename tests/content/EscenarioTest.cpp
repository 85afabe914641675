// The venue file: its keys and their defaults, the custom reverb, sponsors, LED screens, the
// loading picture, the graphics profiles with their includes (read only as enciphered twins)
// and conditions, the match's configuration values, and the shipped venue. Venue files and twins
// are written into temporary folders.
#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <cstring>
#include <sstream>
#include <string>

#include "content/CargaCatalogos.h"
#include "content/Escenario.h"
#include "content/RegistroFatal.h"
#include "foundation/DataFiles.h"
#include "foundation/ExceptionElemNoCryptedExists.h"
#include "foundation/TextUtils.h"
#include "physics/SimuladorFisicoBillar.h"
#include "rules/AIPlayer.h"
#include "support/ContenidoMesa.h"
#include "support/GemeloCifrado.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
namespace pt = boost::property_tree;
using cuevora::test::cifrarGemelo;
using cuevora::test::contentDir;
using cuevora::test::TempDir;
using cuevora::test::WorkFolderScope;

// A venue file with the common keys and `extra` members (JSON text after a comma, or empty).
std::string textoEscenario(const std::string& extra) {
    // The text in `extra` is spliced in as it stands, so it must be bare members without outer
    // braces or a leading comma. When it is empty the comma goes too, since JSON allows none
    // before the closing brace.
    return R"({"name": "Sala", "description": {"en": "d"}, "specs": {"en": "s"}, "type": ["pool"], "version": "1")" +
           (extra.empty() ? std::string() : ", " + extra) + "}";
}

// Writes the venue file "sala.esc" into `dir` and reads it.
Escenario leerEscenario(const TempDir& dir, const std::string& extra) {
    // The name is the same at every call, so one test can read several variants from one folder,
    // and files placed beside "sala.esc" are there for each of them.
    return Escenario(dir.write("sala.esc", textoEscenario(extra)).wstring());
}

// The message of what `f` throws; empty when it throws nothing.
template <class F>
std::string errorDe(F&& f) {
    // Only exceptions derived from std::exception are turned into text; others pass through and
    // fail the test. The message is copied into a string because what() points into the exception,
    // which ends with the handler.
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// A property tree keeps each scalar as the text written in the JSON and an array as children with
// empty keys. That is why tests below compare numbers such as "0.3" as strings. Malformed text
// throws from read_json.
pt::ptree json(const std::string& texto) {
    std::istringstream entrada(texto);
    pt::ptree arbol;
    pt::read_json(entrada, arbol);
    return arbol;
}

// Returning a std::string makes EXPECT_EQ compare the characters of the name.
std::string preset(const Escenario& e) { return e.getReverb().preset; }

}  // namespace

// ---- keys and defaults ------------------------------------------------------------------------

TEST(EscenarioArchivo, AFileWithoutTheVenueKeysTakesEveryDefault) {
    TempDir dir;
    const Escenario e = leerEscenario(dir, "");
    // A value of 1 means the reverb is chosen by preset name; a file with "profileCustom" gives 0
    // instead.
    EXPECT_EQ(e.getReverb().usarPreset, 1u);
    EXPECT_EQ(preset(e), "ROOM");
    EXPECT_TRUE(e.permiteMusica());
    EXPECT_FLOAT_EQ(e.getVozArbitro().volume, 1.0f);
    EXPECT_FLOAT_EQ(e.getVozArbitro().refDist, 0.3f);
    EXPECT_EQ(e.getVozArbitro().level, 0);
    EXPECT_EQ(e.getVozArbitro().position, (std::array<float, 3>{0, 0, 0}));
    EXPECT_FALSE(e.patrocinioEnTapete());
    EXPECT_TRUE(e.getLocalizacion().empty());
    EXPECT_TRUE(e.getPatrocinadores().empty());
    EXPECT_TRUE(e.getPantallasLed().empty());
    EXPECT_FALSE(e.usaGammaAntigua());
    EXPECT_TRUE(e.getMesasGammaAntigua().empty());
    // The file has no such key, yet the lookup has to give an empty node and not throw.
    EXPECT_TRUE(e.properties.getChild("gfxProfiles").empty());
    EXPECT_FLOAT_EQ(e.getIrradiacionColor(), 1.0f);
    EXPECT_FLOAT_EQ(e.getIrradiacionSombra(), 0.37f);
    EXPECT_FLOAT_EQ(e.getIrradiacionTotal(), 1.01485f);
    EXPECT_FLOAT_EQ(e.getIrradiacionPotencia(), 14.964f);
    EXPECT_TRUE(e.getRutaImagenCarga().empty());
    // The name does come from the file, which shows that the defaults above belong to a venue that
    // was really read.
    EXPECT_EQ(e.getNombre(), "Sala");
}

TEST(EscenarioArchivo, TheDefaultConstructorGivesAnEmptyVenue) {
    // No file is involved here, so the name and paths stay empty, while the reverb, music and
    // irradiation defaults must match those of a file that lacks the keys.
    const Escenario e;
    EXPECT_TRUE(e.getNombre().empty());
    EXPECT_TRUE(e.gfxPath.empty());
    EXPECT_EQ(preset(e), "ROOM");
    EXPECT_TRUE(e.permiteMusica());
    EXPECT_TRUE(e.getPantallasLed().empty());
    EXPECT_TRUE(e.getRutaImagenCarga().empty());
    EXPECT_FLOAT_EQ(e.getIrradiacionSombra(), 0.37f);
}

TEST(EscenarioArchivo, TheVenueKeysAreRead) {
    TempDir dir;
    // The sponsor list holds both ends of the 16-bit range, 0 and 65535. A zero is an ordinary
    // entry when read; only the digest leaves it out.
    const Escenario e = leerEscenario(dir, R"("useSponsorInCloth": true, "location": "Oslo", "sponsors": [3, 0, 65535],
        "sounds": {"profile": "HALLWAY", "allowMusic": false,
                   "referee": {"volume": 0.5, "refDist": 2, "level": 3, "position": [1, 2]}},
        "useOldGammaLightmaps": false, "oldGammaLightmapsTables": ["T1", "T2"], "gfx_file": "sala.xml")");
    EXPECT_TRUE(e.patrocinioEnTapete());
    EXPECT_EQ(e.getLocalizacion(), "Oslo");
    EXPECT_EQ(e.getPatrocinadores(), (std::vector<std::uint16_t>{3, 0, 65535}));
    EXPECT_EQ(preset(e), "HALLWAY");
    EXPECT_FALSE(e.permiteMusica());
    EXPECT_FLOAT_EQ(e.getVozArbitro().volume, 0.5f);
    EXPECT_FLOAT_EQ(e.getVozArbitro().refDist, 2.0f);
    EXPECT_EQ(e.getVozArbitro().level, 3);
    // A position shorter than three numbers gets zeros for the missing ones.
    EXPECT_EQ(e.getVozArbitro().position, (std::array<float, 3>{1, 2, 0}));
    EXPECT_EQ(e.getMesasGammaAntigua(), (std::vector<std::string>{"T1", "T2"}));
    // The path is the venue's folder joined to the key's text. "sala.xml" is never written in this
    // test, so the path is formed without the file being there, unlike the loading picture's.
    EXPECT_EQ(e.gfxPath, e.getCarpeta() + "\\sala.xml");
}

TEST(EscenarioArchivo, ThePresetNameIsRoomWhenEmptyAndKeepsItsFirst63Characters) {
    TempDir dir;
    EXPECT_EQ(preset(leerEscenario(dir, R"("sounds": {"profile": ""})")), "ROOM");
    const std::string largo(70, 'A');
    // The first raw string ends just after the opening quote of the value, so the 70 letters land
    // inside it and the last piece closes the quote and the object.
    const Escenario e = leerEscenario(dir, R"("sounds": {"profile": ")" + largo + "\"}");
    EXPECT_EQ(preset(e), std::string(63, 'A'));
}

namespace {

// The 28 custom reverb fields, each with its own value (1 to 28), in record order.
const char* const kCamposEax[] = {
    "ulEnvironment", "flEnvironmentSize", "flEnvironmentDiffusion", "lRoom", "lRoomHF", "lRoomLF",
    "flDecayTime", "flDecayHFRatio", "flDecayLFRatio", "lReflections", "flReflectionsDelay",
    "vReflectionsPan.x", "vReflectionsPan.y", "vReflectionsPan.z", "lReverb", "flReverbDelay",
    "vReverbPan.x", "vReverbPan.y", "vReverbPan.z", "flEchoTime", "flEchoDepth", "flModulationTime",
    "flModulationDepth", "flAirAbsorptionHF", "flHFReference", "flLFReference", "flRoomRolloffFactor", "ulFlags"};

// "sounds": {"profile": "HALL", "profileCustom": {...}} with every field but `sin`.
std::string reverbPersonalizada(const std::string& sin = "") {
    // put() takes a dot as a path separator, so "vReflectionsPan.x" becomes a member "x" inside an
    // object "vReflectionsPan". The three components of each vector therefore end up nested, as
    // the venue file has them. With the default empty `sin` no name matches and all 28 fields are
    // written.
    pt::ptree custom;
    for (int i = 0; i < 28; ++i)
        if (kCamposEax[i] != sin) custom.put(kCamposEax[i], std::to_string(i + 1));
    pt::ptree raiz;
    raiz.put("profile", "HALL");
    raiz.put_child("profileCustom", custom);
    std::ostringstream texto;
    // The false argument turns off indentation. write_json puts every value in quotes, so the
    // reader has to convert texts such as "1" into the record's numbers.
    pt::write_json(texto, raiz, false);
    return "\"sounds\": " + texto.str();
}

}  // namespace

TEST(EscenarioArchivo, ACustomReverbFillsTheEaxRecordInOrderAndTheProfileIsNotRead) {
    TempDir dir;
    const Escenario e = leerEscenario(dir, reverbPersonalizada());
    EXPECT_EQ(e.getReverb().usarPreset, 0u);
    // The record's 28 fields are 32 bits each, in the file's order: each holds its position.
    const PropiedadesReverbEax& eax = e.getReverb().eax;
    // The exact size proves that the record has no padding, so field i starts at byte 4 * i. The
    // loop below depends on this.
    static_assert(sizeof(PropiedadesReverbEax) == 28 * 4);
    for (int i = 0; i < 28; ++i) {
        const char* campo = kCamposEax[i];
        // The four bytes are copied out with memcpy and then seen both as an integer and as a
        // float, which avoids reading the record through a pointer of the wrong type.
        std::uint32_t bits;
        std::memcpy(&bits, reinterpret_cast<const char*>(&eax) + 4 * i, 4);
        float real;
        std::memcpy(&real, &bits, 4);
        // The name's prefix tells the type: "ul" and "l" are integers, "fl" and the vector
        // components are floats. For i = 3, "lRoom" at byte 12 must hold the integer 4; for i =
        // 11, "vReflectionsPan.x" at byte 44 must hold 12.0. A field swapped with its neighbour
        // would show the wrong number or the wrong representation.
        const bool entero = campo[0] == 'u' || campo[0] == 'l';
        if (entero) EXPECT_EQ(bits, static_cast<std::uint32_t>(i + 1)) << campo;
        else EXPECT_FLOAT_EQ(real, static_cast<float>(i + 1)) << campo;
    }
}

TEST(EscenarioArchivo, BadReverbAndSponsorValuesFailTheVenue) {
    TempDir dir;
    // Once "profileCustom" is present, a missing field does not fall back to a default or to the
    // preset: the constructor throws. The message carries the whole path from the root of the
    // file.
    EXPECT_EQ(errorDe([&] { leerEscenario(dir, reverbPersonalizada("lRoomLF")); }),
              "No such node (sounds.profileCustom.lRoomLF)");
    EXPECT_EQ(errorDe([&] { leerEscenario(dir, reverbPersonalizada("vReverbPan.y")); }),
              "No such node (sounds.profileCustom.vReverbPan.y)");
    // One bad entry fails the whole venue, even after a good one. 65536 is one above the 16-bit
    // limit and must not wrap to 0, and 2.5 must not be cut to 2.
    for (const char* patrocinadores : {"[1, 65536]", "[-1]", "[2.5]", "[\"x\"]"}) {
        // Only part of the message is looked for, because the rest names the C++ type, whose
        // spelling depends on the compiler.
        const std::string error = errorDe([&] { leerEscenario(dir, std::string("\"sponsors\": ") + patrocinadores); });
        EXPECT_NE(error.find("conversion of data to type"), std::string::npos) << patrocinadores << ": " << error;
    }
}

// ---- LED screens --------------------------------------------------------------------------------

TEST(EscenarioPantallasLed, ScreensAnimationsAndParametersAreReadWithTheirFallbacks) {
    TempDir dir;
    // The entries are ordered so that something valid follows each part that is refused: "perdida"
    // comes after the bad animation and "tras" after the matrix parameter. Their absence from the
    // result shows that the reader stops there, whereas a skipped empty screen name lets the later
    // screens through.
    const Escenario e = leerEscenario(dir, R"("led_screens": [
        {"name": ""},
        {"name": "A", "size": [2, 1], "bgColor": [0.1, 0.2],
         "animations": [
            {"name": "uno", "duration": 500, "trigger": {"event": "TURN_CHANGE", "shader": "s",
                "shader_params": [{"name": "k", "type": "int", "value": 7}, {"name": "m", "type": "mat3", "value": 1}]}},
            {"trigger": {}},
            {"name": "sin", "trigger": {"shader": "x"}},
            {"name": "perdida", "trigger": {"event": "TURN_CHANGE"}}],
         "shader_params": [
            {"name": "colorp1", "type": "vec3", "value": [1, 2]},
            {"name": "v4", "type": "vec4", "value": [1, 2, 3, 4, 5]},
            {"name": "f", "type": "float", "value": 0.5},
            {"name": "m", "type": "mat4", "value": [1]},
            {"name": "tras", "type": "float", "value": 1}]},
        {"name": "B", "size": [1, "x"], "bgColor": "rojo"},
        {"name": "A"}])");
    const auto& pantallas = e.getPantallasLed();
    ASSERT_EQ(pantallas.size(), 3u);  // the empty name is skipped; equal names are all kept

    // This is the second entry of the file, since the one with the empty name took no place in the
    // list.
    const LedScreenDef& a = pantallas[0];
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.size, (std::vector<float>{2, 1}));
    EXPECT_EQ(a.bgColor, (std::vector<float>{0.1f, 0.2f, 0.0f}));  // a short colour gets zeros
    EXPECT_EQ(a.objeto, nullptr);
    // The third animation has a trigger without "event": it and the rest are dropped.
    ASSERT_EQ(a.animations.size(), 2u);
    EXPECT_EQ(a.animations[0].name, "uno");
    EXPECT_EQ(a.animations[0].duration, 500);
    // The refused matrix parameter costs only the rest of its own list; the trigger and its
    // animation stay.
    ASSERT_TRUE(a.animations[0].trigger);
    EXPECT_EQ(a.animations[0].trigger->event, "TURN_CHANGE");
    EXPECT_EQ(a.animations[0].trigger->shader, "s");
    ASSERT_EQ(a.animations[0].trigger->shaderParams.size(), 1u);  // the matrix type ends the list
    EXPECT_EQ(a.animations[0].trigger->shaderParams[0].kind, ShaderParam::kInt);
    // Integer values are kept in the same float array as the others, and `kind` tells how to use
    // them.
    EXPECT_FLOAT_EQ(a.animations[0].trigger->shaderParams[0].values[0], 7.0f);
    EXPECT_TRUE(a.animations[1].name.empty());  // "trigger": {} stays, without trigger
    EXPECT_EQ(a.animations[1].duration, 0);
    EXPECT_FALSE(a.animations[1].trigger);

    ASSERT_EQ(a.shaderParams.size(), 3u);  // "mat4" ends the list: "tras" is not read
    EXPECT_EQ(a.shaderParams[0].name, "colorp1");
    EXPECT_EQ(a.shaderParams[0].kind, ShaderParam::kVec3);
    // A "vec3" given two numbers is filled with a zero, and the fourth place, which the type does
    // not use, is zero as well.
    EXPECT_EQ((std::array<float, 4>{a.shaderParams[0].values[0], a.shaderParams[0].values[1],
                                    a.shaderParams[0].values[2], a.shaderParams[0].values[3]}),
              (std::array<float, 4>{1, 2, 0, 0}));
    EXPECT_EQ(a.shaderParams[1].kind, ShaderParam::kVec4);
    EXPECT_FLOAT_EQ(a.shaderParams[1].values[3], 4.0f);
    EXPECT_FLOAT_EQ(a.shaderParams[1].values[4], 0.0f);  // only four components are taken
    EXPECT_FLOAT_EQ(a.shaderParams[2].values[0], 0.5f);

    // Unreadable size and colour take their defaults; the screen stays.
    EXPECT_EQ(pantallas[1].name, "B");
    // One unreadable number discards the whole size, including the good 1 before it. That differs
    // from a list that is merely short, which keeps its numbers and gets zeros after them.
    EXPECT_EQ(pantallas[1].size, (std::vector<float>{0, 0}));
    EXPECT_EQ(pantallas[1].bgColor, (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(pantallas[2].name, "A");
}

TEST(EscenarioPantallasLed, AScreenWithoutNameFailsTheVenueAndAMatrixTypeIsRefused) {
    TempDir dir;
    // A missing "name" is an error, although an empty one is just skipped. The path in the message
    // starts at the screen's own node, not at the root of the file.
    EXPECT_EQ(errorDe([&] { leerEscenario(dir, R"("led_screens": [{"size": [1, 1]}])"); }), "No such node (name)");
    // Called directly, the parameter reader throws on a matrix type. Inside a venue file the same
    // type only ends the list, so the callers that read screens and triggers must absorb this
    // error.
    EXPECT_EQ(errorDe([] { leerParametrosShader(json(R"({"name": "m", "type": "mat2", "value": 1})")); }),
              "invalid map<K, T> key");
    EXPECT_EQ(errorDe([] { leerParametrosShader(json(R"({"name": "m", "type": "float"})")); }), "No such node (value)");
}

// ---- loading picture ---------------------------------------------------------------------------

TEST(EscenarioArchivo, TheLoadingPictureIsNamedByTheFileOrByTheVenueAndOnlyWhenPresent) {
    TempDir dir;
    // Absent files: empty.
    EXPECT_TRUE(leerEscenario(dir, R"("preview_loading": "carga.png")").getRutaImagenCarga().empty());
    EXPECT_TRUE(leerEscenario(dir, "").getRutaImagenCarga().empty());

    // The contents are not real images; only the presence of the files counts when the venue is
    // read.
    dir.write("carga.png", "png");
    dir.write("Sala_preview_loading.jpg", "jpg");
    // Both pictures exist now, so this also shows that the "preview_loading" key goes before the
    // name built from the venue, "Sala" plus "_preview_loading.jpg".
    const Escenario nombrada = leerEscenario(dir, R"("preview_loading": "carga.png")");
    EXPECT_EQ(nombrada.getRutaImagenCarga(), nombrada.getCarpeta() + "\\carga.png");
    const Escenario porNombre = leerEscenario(dir, "");
    EXPECT_EQ(porNombre.getRutaImagenCarga(), porNombre.getCarpeta() + "\\Sala_preview_loading.jpg");
}

// ---- graphics profiles -------------------------------------------------------------------------

TEST(EscenarioPerfiles, LaterEntriesOverrideKeyByKeyAndArraysAreReplaced) {
    pt::ptree doc;
    // The entries are merged into `doc` from first to last. "diffuseLimit" goes from 0.2 to 0.7
    // and the 9 under the false condition never arrives, while "diffuseSoftness" keeps its 2
    // because the second entry does not mention it.
    Escenario::fusionarInclude(doc, {}, json(R"([
        {"gfx": {"balls": {"diffuseLimit": 0.2, "diffuseSoftness": 2}, "lights": ["A", "B"]}},
        {"gfx": {"balls": {"diffuseLimit": 0.7}, "lights": ["C"]}},
        {"condition": "false", "gfx": {"balls": {"diffuseLimit": 9}}},
        {"condition": "1", "gfx": {"exposure": 2.5}}])"));
    EXPECT_FLOAT_EQ(doc.get<float>("balls.diffuseLimit"), 0.7f);
    EXPECT_FLOAT_EQ(doc.get<float>("balls.diffuseSoftness"), 2.0f);
    // Merging element by element would have left "C" and "B"; the later array takes the place of
    // the earlier one whole.
    ASSERT_EQ(doc.get_child("lights").size(), 1u);
    EXPECT_EQ(doc.get_child("lights").front().second.data(), "C");
    EXPECT_EQ(doc.get<std::string>("exposure"), "2.5");

    // An entry that applies must have something to merge: without "include" it needs "gfx".
    EXPECT_EQ(errorDe([&] { Escenario::fusionarInclude(doc, {}, json(R"([{"condition": "true"}])")); }),
              "No such node (gfx)");
    EXPECT_NE(errorDe([&] { Escenario::fusionarInclude(doc, {}, json(R"([{"condition": "maybe", "gfx": {}}])")); })
                  .find("conversion of data to type"),
              std::string::npos);
    // An array inside a comparison is an error.
    EXPECT_FALSE(errorDe([&] {
                     // The inner array is a valid condition by itself, but the operands of "<"
                     // have to be plain values. Logical operators such as "or" do take nested
                     // conditions.
                     Escenario::fusionarInclude(doc, {}, json(R"([{"condition": ["<", ["or", "1"], "2"], "gfx": {}}])"));
                 }).empty());
}

// An installation whose programs run in "bin", with profile files written as enciphered twins
// in "Data/perfiles".
struct PerfilesIncluidos : ::testing::Test {
    // The folder is returned so that the member initialiser of `trabajo` can create "bin" and use
    // it in one expression.
    static fs::path creada(const fs::path& carpeta) {
        fs::create_directories(carpeta);
        return carpeta;
    }
    PerfilesIncluidos() { creada(dir.path() / "Data" / "perfiles"); }
    void gemelo(const std::string& nombre, const std::string& texto) {
        // A twin has the plain file's name with an "x" added, so "base.gfx" is stored as
        // "base.gfxx". Includes name the plain file, relative to the data folder.
        dir.write("Data/perfiles/" + nombre + "x", cifrarGemelo(texto));
    }
    TempDir dir;
    // It is declared after `dir` because it is built from that path. Members are destroyed in
    // reverse order, so the scope ends before the temporary folder does.
    WorkFolderScope trabajo{creada(dir.path() / "bin")};
};

TEST_F(PerfilesIncluidos, IncludesAreReadOnlyAsTwinsInsideTheDataFolderWithoutCycles) {
    // The second entry of this file includes another one, so the match values must travel down
    // through the nesting for the condition in "extra.gfx" to see "bgt".
    gemelo("base.gfx", R"([{"gfx": {"balls": {"diffuseLimit": 0.3}, "exposure": 1}}, {"include": "perfiles/extra.gfx"}])");
    gemelo("extra.gfx", R"([{"condition": ["str_=", "bgt", "snooker"], "gfx": {"exposure": 4}}])");

    std::vector<ConfigValue> valores(1);
    valores[0].name = "bgt";
    valores[0].type = ConfigValue::Text;
    valores[0].text = "snooker";
    pt::ptree doc;
    // An entry with "include" ignores its condition and "gfx"; an empty include counts as none.
    Escenario::fusionarInclude(doc, valores, json(R"([
        {"include": "perfiles/base.gfx", "condition": "false", "gfx": {"balls": {"diffuseLimit": 9}}},
        {"include": "", "gfx": {"dofNearDistance": 3}}])"));
    // The 0.3 of "base.gfx" arrives despite the false condition beside the include, and the 9 is
    // ignored. "exposure" is first 1 and then 4, set by the nested file, whose condition holds for
    // snooker.
    EXPECT_EQ(doc.get<std::string>("balls.diffuseLimit"), "0.3");
    EXPECT_EQ(doc.get<std::string>("exposure"), "4");
    EXPECT_EQ(doc.get<std::string>("dofNearDistance"), "3");

    // The plain file beside its twin makes the twin refused.
    dir.write("Data/perfiles/base.gfx", "[]");
    EXPECT_THROW(Escenario::fusionarInclude(doc, valores, json(R"([{"include": "perfiles/base.gfx"}])")),
                 ExceptionElemNoCryptedExists);
    // A plain file alone is never read; a missing twin is the reader's error.
    dir.write("Data/perfiles/solo.gfx", "[]");
    EXPECT_THROW(Escenario::fusionarInclude(doc, valores, json(R"([{"include": "perfiles/solo.gfx"}])")),
                 ExceptionElemNoCryptedExists);
    // The message names the twin, with its extra "x", because that is the file the reader tries to
    // open.
    EXPECT_NE(errorDe([&] { Escenario::fusionarInclude(doc, valores, json(R"([{"include": "perfiles/nada.gfx"}])")); })
                  .find("nada.gfxx"),
              std::string::npos);

    // The file includes itself under a longer spelling of its own path, and the message repeats
    // the path as the include wrote it.
    gemelo("ciclo.gfx", R"([{"include": "perfiles/../perfiles/ciclo.gfx"}])");
    EXPECT_NE(errorDe([&] { Escenario::fusionarInclude(doc, valores, json(R"([{"include": "perfiles/ciclo.gfx"}])")); })
                  .find("cycle at ../Data/perfiles/../perfiles/ciclo.gfxx"),
              std::string::npos);
    // The four forms are a climb out of the folder, a climb hidden behind a valid subfolder, an
    // absolute path and a drive letter. None of these files is created here, so the path must be
    // refused before a missing file can be reported.
    for (const char* fuera : {"../secreto.gfx", "perfiles/../../secreto.gfx", "/etc/secreto.gfx", "C:/x.gfx"})
        EXPECT_NE(errorDe([&] {
                      Escenario::fusionarInclude(doc, valores, json(std::string(R"([{"include": ")") + fuera + "\"}]"));
                  }).find("outside the data folder"),
                  std::string::npos)
            << fuera;

    // A long chain of distinct files ends at the depth limit with the file named.
    for (int i = 0; i <= Escenario::kMaxProfundidadInclude; ++i)
        gemelo("c" + std::to_string(i) + ".gfx", R"([{"include": "perfiles/c)" + std::to_string(i + 1) + R"(.gfx"}])");
    // Files c0 to c15 are read, each inside the one before, and c16 is refused. The loop follows
    // the constant but this text has the 16 written in, so a change of the limit needs a change
    // here.
    EXPECT_NE(errorDe([&] { Escenario::fusionarInclude(doc, valores, json(R"([{"include": "perfiles/c0.gfx"}])")); })
                  .find("nested too deeply at ../Data/perfiles/c16.gfxx"),
              std::string::npos);
}

TEST_F(PerfilesIncluidos, IncludesThatFanOutAreBoundedAndARepeatedIncludeMergesAgain) {
    // Four levels of files that each include the next ten times (11,110 includes in all) and
    // hold an entry of a hundred values: the merge stops at the node bound, naming the file,
    // instead of reading on for seconds.
    std::string valores;
    for (int i = 0; i < 100; ++i) valores += std::string(i ? "," : "") + "\"v" + std::to_string(i) + "\": 0";
    // Each file n0 to n3 holds the hundred values and ten includes of the next, so n1 is included
    // 10 times, n2 100, n3 1,000 and n4 10,000. The false condition keeps the values out of `doc`,
    // so the bound has to count what is read and not what is merged.
    for (int nivel = 0; nivel < 4; ++nivel) {
        std::string entradas = R"({"condition": "false", "gfx": {)" + valores + "}}";
        for (int i = 0; i < 10; ++i)
            entradas += R"(, {"include": "perfiles/n)" + std::to_string(nivel + 1) + R"(.gfx"})";
        gemelo("n" + std::to_string(nivel) + ".gfx", "[" + entradas + "]");
    }
    // The last level includes nothing, so the chain is only five files deep and the depth limit
    // plays no part.
    gemelo("n4.gfx", R"([{"gfx": {"exposure": 1}}])");
    pt::ptree doc;
    const std::string error =
        errorDe([&] { Escenario::fusionarInclude(doc, {}, json(R"([{"include": "perfiles/n0.gfx"}])")); });
    // The expected text stops at the "n" of the file name, since the level at which the bound is
    // crossed depends on its value.
    EXPECT_NE(error.find("more than " + std::to_string(Escenario::kMaxNodosIncluidos) + " nodes at ../Data/perfiles/n"),
              std::string::npos)
        << error;

    // Within the bound a file included again merges again, where it stands: here after "b"
    // has overridden it, so its value is the last word.
    gemelo("a.gfx", R"([{"gfx": {"exposure": 1, "balls": {"diffuseLimit": 0.1}}}])");
    gemelo("b.gfx", R"([{"gfx": {"exposure": 2, "dofNearDistance": 5}}])");
    gemelo("dos.gfx", R"([{"include": "perfiles/a.gfx"}, {"include": "perfiles/b.gfx"}, {"include": "perfiles/a.gfx"}])");
    pt::ptree repetido;
    // Each "dos.gfx" merges a, b and a again, so "exposure" goes 1, 2, 1 and ends at 1, while
    // "dofNearDistance" keeps the 5 that only b sets. Repeating a file that has been finished is
    // not a cycle; only including one that is still being read is.
    Escenario::fusionarInclude(repetido, {}, json(R"([{"include": "perfiles/dos.gfx"}, {"include": "perfiles/dos.gfx"}])"));
    EXPECT_EQ(repetido.get<std::string>("exposure"), "1");
    EXPECT_EQ(repetido.get<std::string>("dofNearDistance"), "5");
    EXPECT_EQ(repetido.get<std::string>("balls.diffuseLimit"), "0.1");
}

TEST(EscenarioPerfiles, TheMatchValuesComeFromTheTableAndTheRuleSet) {
    cuevora::test::ContenidoMesa& c = cuevora::test::contenidoPool();
    TempDir dir;
    const std::string tablas = R"("oldGammaLightmapsTables": [")" + c.mesa.lightmapPrefix + R"("])";
    Escenario e(dir.write("sala.esc", textoEscenario(tablas)).wstring());
    // The rule set has two types, and "bgt" below takes "pool", the first of them.
    const ElementoJuego reglas("9 Ball", {"pool", "poolchinese"});
    e.configurarParaMesa(c.mesa, reglas);

    const auto& v = e.getValoresConfig();
    // The order of the values is part of what is checked, as the lines below go by index.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].name, "tableLength");
    EXPECT_EQ(v[0].type, ConfigValue::Real);
    EXPECT_FLOAT_EQ(v[0].realValue, static_cast<float>(c.mesa.largo()));
    EXPECT_EQ(v[1].name, "tableWidth");
    EXPECT_FLOAT_EQ(v[1].realValue, static_cast<float>(c.mesa.ancho()));
    EXPECT_EQ(v[2].name, "bgt");
    EXPECT_EQ(v[2].type, ConfigValue::Text);
    EXPECT_EQ(v[2].text, "pool");
    EXPECT_EQ(v[3].name, "tableLightmap");
    EXPECT_EQ(v[3].text, c.mesa.lightmapPrefix);

    // Conditions on these values.
    struct Caso {
        // This is JSON text pasted in without added quotes, so each case brings its own brackets
        // or quotes. The last one is the name of a value standing alone as a condition.
        const char* condicion;
        bool esperado;
    } casos[] = {{R"(["str_=", "bgt", "pool"])", true},
                 {R"(["str_=", "bgt", "snooker"])", false},
                 {R"(["or", "false", ["<", "tableWidth", "2"]])", true},
                 {R"([">", "tableLength", "3"])", false},
                 {R"("tableLightmap")", true}};
    for (const Caso& caso : casos) {
        pt::ptree doc;
        Escenario::fusionarInclude(doc, v, json(std::string(R"([{"condition": )") + caso.condicion + R"(, "gfx": {"x": 1}}])"));
        // The key "x" reaches the document only when the condition holds, so its presence is the
        // result of the condition.
        EXPECT_EQ(doc.count("x") == 1, caso.esperado) << caso.condicion;
    }

    // The old-gamma lightmaps: the table named in the list, or every table.
    EXPECT_TRUE(e.usaLightmapsGammaAntigua(c.mesa));
    // With neither the list nor the flag no table counts as old-gamma; with the flag alone, the
    // next line, the table need not be listed.
    EXPECT_FALSE(leerEscenario(dir, "").usaLightmapsGammaAntigua(c.mesa));
    EXPECT_TRUE(leerEscenario(dir, R"("useOldGammaLightmaps": true)").usaLightmapsGammaAntigua(c.mesa));
}

// ---- digest and parameters ---------------------------------------------------------------------

TEST(EscenarioArchivo, TheDigestTakesTheSponsorsOtherThanZeroAndTheParametersAllOfThem) {
    // The four venues have the same common keys, so any difference between their digests comes
    // from the sponsors. Their numbers are joined without a separator, which is why [3, 12] and
    // [31, 2] give one digest.
    TempDir dir;
    const Escenario a = leerEscenario(dir, R"("sponsors": [3, 0, 12])");
    const Escenario b = leerEscenario(dir, R"("sponsors": [3, 12])");
    const Escenario c = leerEscenario(dir, R"("sponsors": [31, 2])");  // the same text "312"
    const Escenario d = leerEscenario(dir, R"("sponsors": [4])");
    EXPECT_EQ(a.getHash().size(), 32u);
    EXPECT_EQ(a.getHash(), b.getHash());
    EXPECT_EQ(a.getHash(), c.getHash());
    EXPECT_NE(a.getHash(), d.getHash());
    // The qualified call runs the base class's version, which does not take in the sponsors.
    EXPECT_NE(a.getHash(), a.ElementoJuego::getHash());

    // Here the zero must stay, because the place of each number in the list has a meaning: without
    // it the 12 would move from the third position to the second.
    const pt::ptree parametros = json(a.getParametrosJson());
    std::vector<std::string> textos;
    for (const auto& [k, v] : parametros.get_child("sponsors")) textos.push_back(v.data());
    EXPECT_EQ(textos, (std::vector<std::string>{"3", "0", "12"}));

    // The offline match's sponsor counts per position come from the chosen venue.
    EXPECT_EQ(cuentasPatrocinio(&a), (std::vector<std::uint16_t>{3, 0, 12}));
    // An element that is not a venue gives no counts, and neither does a null pointer.
    const ElementoJuego otro;
    EXPECT_TRUE(cuentasPatrocinio(&otro).empty());
    EXPECT_TRUE(cuentasPatrocinio(nullptr).empty());
}

// ---- the shipped venue and the computer opponent's venue ---------------------------------------

TEST(EscenarioInstalado, TheShippedVenueLoadsThroughTheCatalogueWithItsProfileInclude) {
    // The catalogue path below starts with "..", so it is resolved from the "bin" folder of the
    // content.
    WorkFolderScope trabajo(contentDir() / "bin");
    CatalogosContenido catalogos;
    // It stands before the load so that the messages of the load are gathered in it, and they are
    // checked before the catalogue is used.
    RegistroFatal fatal;
    loadLocationCatalogue("esc", L"..\\data\\locations", catalogos);
    ASSERT_TRUE(fatal.mensajes().empty()) << fatal.mensajes().front();
    ASSERT_FALSE(catalogos.escenarios.empty());
    auto* e = dynamic_cast<Escenario*>(catalogos.escenarios.front().get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getNombre(), "Harbour Club");
    EXPECT_FALSE(e->gfxPath.empty());
    EXPECT_FALSE(e->getRutaImagenCarga().empty());
    ASSERT_EQ(e->getPantallasLed().size(), 1u);
    EXPECT_EQ(e->getPantallasLed()[0].name, "led_scoreboard");

    // Its profiles, through the enciphered include, for a snooker match.
    std::vector<ConfigValue> valores(1);
    valores[0].name = "bgt";
    valores[0].type = ConfigValue::Text;
    valores[0].text = "snooker";
    pt::ptree doc;
    Escenario::fusionarInclude(doc, valores, e->properties.getChild("gfxProfiles"));
    EXPECT_FALSE(doc.get_child("lightsCfg").empty());
    // The comparison is on text, and the merge keeps numbers as written: "4.0" would not equal
    // "4".
    EXPECT_EQ(doc.get<std::string>("dofNearDistance"), "4.0");
    EXPECT_EQ(doc.get<std::string>("cloth.light"), "0.95");
    EXPECT_EQ(doc.get<std::string>("cloth.sponsorLight"), "0.9");
}

TEST(EscenarioInstalado, EveryProfileTwinDeciphersToItsSource) {
    const fs::path carpeta = cuevora::test::sourceDir() / "data" / "locations";
    int fuentes = 0;
    for (const auto& e : fs::recursive_directory_iterator(carpeta)) {
        // Only files lying directly in a folder named "source" count. Each pairs with a twin one
        // folder up: "a/source/p.gfx" with "a/p.gfxx".
        if (!e.is_regular_file() || e.path().parent_path().filename() != "source") continue;
        ++fuentes;
        const fs::path gemelo = e.path().parent_path().parent_path() / (e.path().filename().string() + "x");
        std::ostringstream plano;
        EXPECT_GE(readEncryptedFile(gemelo.string(), plano), 0) << gemelo;
        EXPECT_EQ(plano.str(), cuevora::test::readFile(e.path())) << gemelo << " is stale: run scripts/encipher-data.sh";
        // A plain file next to its twin would make the reader refuse the twin, so the sources have
        // to stay in their own folder.
        EXPECT_FALSE(fs::exists(e.path().parent_path().parent_path() / e.path().filename())) << e.path();
    }
    // Without this the test would pass without checking anything if no source were found.
    EXPECT_GE(fuentes, 1);
}

TEST(EscenarioInstalado, AComputerOpponentOwnsAnEmptyVenueThatItsSimulatorHolds) {
    // The factory has to be installed before the player is made, since the player already owns its
    // venue when the constructor returns.
    instalarEscenarioIA();
    cuevora::test::ContenidoMesa& c = cuevora::test::contenidoPool();
    AIPlayer ia("Bot", "", {}, {}, nullptr);
    auto* propio = dynamic_cast<Escenario*>(ia.getEscenarioIA());
    ASSERT_NE(propio, nullptr);
    EXPECT_TRUE(propio->getNombre().empty());
    // The simulator does not exist yet; the first call of pensar() creates it and gives it the
    // player's venue as context.
    EXPECT_EQ(ia.getSimuladorIA(), nullptr);

    DatosApunteTiro tiro;
    ia.pensar(tiro, c.bolas, c.mesa, 1);
    ASSERT_NE(ia.getSimuladorIA(), nullptr);
    EXPECT_EQ(ia.getSimuladorIA()->getContexto(), static_cast<void*>(propio));
    // The factory is static and outlives this player, so it is emptied for the tests that follow.
    AIPlayer::instalarFabricaEscenario({});
}

// Shafts and butts from their files: keys, defaults, the validation order and its messages,
// the assembled mass of a one-piece cue, digests and selector parameters, and the shipped cues.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/JsonStore.h"
#include "foundation/ValueDigest.h"
#include "physics/Flecha.h"
#include "physics/Porra.h"
#include "support/TestSupport.h"

namespace {

using cuevora::test::TempDir;

std::string elemento(const std::string& claves) {
    return R"({"name": "Oak", "description": {"en": "x"}, "specs": {"en": "y"}, "type": ["pool"], )" + claves + "}";
}

const std::string kEje = R"("shaft": {"maker": "Tessera", "mass": 0.12, "diameter": 0.013, "endmass": 0.0085,
    "tip": {"hardness": 0.84}, "length": 0.737, "power": 62.9, "taper": "pro"})";
const std::string kPorra = R"("butt": {"maker": "Tessera", "stiffness": 1.0, "mass": 0.35, "diameter": 0.0305,
    "posMaxDiameter": -0.7, "length": 0.737, "power": 70.5})";

template <class T>
std::string mensajeDe(const TempDir& dir, const std::string& json) {
    try {
        T parte(dir.write("parte.json", json).string());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

JsonStore parametrosDe(const std::string& texto) {
    JsonStore doc;
    EXPECT_TRUE(doc.loadFromText(texto, L""));
    return doc;
}

TEST(FlechaTest, FromItsFile) {
    TempDir dir;
    const Flecha f(dir.write("oak.fl", elemento(kEje)).string());
    EXPECT_EQ(f.maker, "Tessera");
    EXPECT_EQ(f.getIdentificador(), "Tessera Oak");
    EXPECT_EQ(f.getFabricante(), "Tessera");
    EXPECT_EQ(f.getLongitud(), 0.737);
    EXPECT_EQ(f.getEspecialidad(), "play");  // an empty speciality
    EXPECT_EQ(f.power, 62);
    EXPECT_EQ(f.getPotencia(), 62);
    EXPECT_EQ(f.getMasa(), double(0.12f));
    EXPECT_EQ(f.gradoPunta(), 3);
    EXPECT_EQ(f.getHash(), valueDigest(valueDigest("Tessera") + f.ElementoJuego::getHash() + f.textoDigest()));
    EXPECT_EQ(f.getDigest(), f.getHash());
    const JsonStore p = parametrosDe(f.getParametrosJson());
    EXPECT_EQ(p.getString("tip"), "3");
    EXPECT_EQ(p.getString("taper"), "pro");
    EXPECT_EQ(p.getString("diameter"), "0.013000");
    EXPECT_EQ(p.getString("endmass"), "0.008500");
    EXPECT_EQ(p.getString("power"), "62");
    // The maker takes part in the digest, the taper does not.
    const Flecha otro(dir.write("b.fl", elemento(R"("shaft": {"maker": "Orbis", "mass": 0.12, "diameter": 0.013,
        "endmass": 0.0085, "tip": {"hardness": 0.84}, "length": 0.737, "power": 62.9, "taper": "pro"})")).string());
    EXPECT_NE(otro.getHash(), f.getHash());
    const Flecha conico(dir.write("c.fl", elemento(R"("shaft": {"maker": "Tessera", "mass": 0.12, "diameter": 0.013,
        "endmass": 0.0085, "tip": {"hardness": 0.84}, "length": 0.737, "power": 62.9, "taper": "conical"})")).string());
    EXPECT_EQ(conico.getHash(), f.getHash());
    // A shaft built from another's values (the shaft of a one-piece cue).
    const Flecha embebida(static_cast<const FlechaData&>(f), "Tessera");
    EXPECT_EQ(embebida.textoDigest(), f.textoDigest());
    EXPECT_EQ(embebida.maker, "Tessera");
    EXPECT_EQ(Flecha().taper, "pro");
}

TEST(FlechaTest, InvalidFilesFailTheirLoad) {
    TempDir dir;
    EXPECT_EQ(mensajeDe<Flecha>(dir, elemento(R"("shaft": {"mass": 0.12, "diameter": 0.013})")), "Not valid endmass.");
    EXPECT_EQ(mensajeDe<Flecha>(dir, elemento(R"("shaft": {"mass": 0.12, "endmass": 0.01})")), "Not valid tip diameter.");
    EXPECT_EQ(mensajeDe<Flecha>(dir, elemento(R"("speciality": "break", "shaft": {"endmass": 0.01, "diameter": 0.013})")),
              "Not valid mass.");
}

TEST(PorraTest, TwoPieceButt) {
    TempDir dir;
    const Porra p(dir.write("oak.but", elemento(kPorra + R"(, "shaft": {}, "speciality": "break")")).string());
    EXPECT_FALSE(p.ownShaft);  // an empty "shaft" object needs no shaft values
    EXPECT_EQ(p.maker, "Tessera");
    EXPECT_EQ(p.getIdentificador(), "Tessera Oak");
    EXPECT_EQ(p.buttStiffness, 1.0);
    EXPECT_EQ(p.buttMass, 0.35);
    EXPECT_EQ(p.buttDiameter, 0.0305);
    EXPECT_EQ(p.posMaxDiameter, -0.7);
    EXPECT_EQ(p.buttLength, 0.737);
    EXPECT_EQ(p.getLongitud(), 0.737);
    EXPECT_EQ(p.buttPower, 70);
    EXPECT_EQ(p.getPotencia(), 70);
    EXPECT_EQ(p.getMasa(), 0.35);
    EXPECT_EQ(p.getEspecialidad(), "break");
    EXPECT_EQ(p.getHash(), valueDigest(valueDigest("Tessera") + valueDigestDouble(1.0) + valueDigestDouble(0.35) +
                                       valueDigestDouble(0.0305) + valueDigestDouble(-0.7) + valueDigestInt(0) +
                                       valueDigestInt(70) + p.ElementoJuego::getHash()));
    EXPECT_EQ(p.getDigest(), p.getHash());
    const JsonStore params = parametrosDe(p.getParametrosJson());
    EXPECT_EQ(params.getString("power"), "70");
    EXPECT_EQ(params.getString("speciality"), "break");
    EXPECT_EQ(params.getString("needShaft"), "1");
    EXPECT_EQ(params.getString("tip"), "");
    // The length does not take part in the digest.
    const Porra largo(dir.write("l.but", elemento(R"("butt": {"maker": "Tessera", "stiffness": 1.0, "mass": 0.35,
        "diameter": 0.0305, "posMaxDiameter": -0.7, "length": 0.8, "power": 70.5}, "speciality": "break")")).string());
    EXPECT_EQ(largo.getHash(), p.getHash());
}

TEST(PorraTest, OnePieceCue) {
    TempDir dir;
    const Porra p(dir.write("oak.but", elemento(kPorra + ", " + kEje)).string());
    EXPECT_TRUE(p.ownShaft);
    EXPECT_EQ(p.getEspecialidad(), "play");
    // 0.35 + the single-precision 0.12.
    EXPECT_EQ(p.getMasa(), 0.35 + double(0.12f));
    EXPECT_NEAR(p.getMasa(), 0.47, 1e-8);
    EXPECT_EQ(p.getPotencia(), 70);  // the butt's power, not the shaft's
    EXPECT_EQ(p.power, 62);
    EXPECT_EQ(p.getHash(), valueDigest(valueDigest("Tessera") + valueDigestDouble(1.0) + valueDigestDouble(0.35) +
                                       valueDigestDouble(0.0305) + valueDigestDouble(-0.7) + valueDigestInt(1) +
                                       valueDigestInt(70) + p.ElementoJuego::getHash() + p.textoDigest()));
    const JsonStore params = parametrosDe(p.getParametrosJson());
    EXPECT_EQ(params.getString("tip"), "3");
    EXPECT_EQ(params.getString("taper"), "pro");
    EXPECT_EQ(params.getString("diameter"), "0.013000");
    EXPECT_EQ(params.getString("power"), "70");
    EXPECT_EQ(params.getString("needShaft"), "0");
}

TEST(PorraTest, ValidationOrder) {
    TempDir dir;
    struct Caso {
        std::string claves;
        std::string mensaje;
    };
    for (const auto& c : std::vector<Caso>{
             // A one-piece cue's shaft is validated first.
             {R"("butt": {"stiffness": 1, "mass": 0.35}, "shaft": {"mass": 0, "diameter": 0.01, "endmass": 0.01})", "Not valid mass."},
             {R"("butt": {"mass": 0.35}, "shaft": {"endmass": 0.01})", "Not valid tip diameter."},
             {R"("butt": {"mass": 0})", "Not valid stiffness value"},
             {R"("butt": {"stiffness": 1})", "Not valid mass value"},
             {R"("butt": {"stiffness": "nan", "mass": 0.3})", "Not valid stiffness value"},
             {R"("butt": {"stiffness": 1, "mass": -0.3})", "Not valid mass value"},
             {R"("butt": {"stiffness": 1, "mass": 0.3, "diameter": "inf"})", "Not valid diameter value"},
             {R"("butt": {"stiffness": 1, "mass": 0.3, "length": "nan"})", "Not valid length value"},
         }) {
        SCOPED_TRACE(c.claves);
        EXPECT_EQ(mensajeDe<Porra>(dir, elemento(c.claves)), c.mensaje);
    }
}

TEST(CuesTest, ShippedShaftsAndButtsLoad) {
    const auto carpeta = cuevora::test::sourceDir() / "data/cues";
    int ejes = 0, porras = 0;
    // The folders also hold each part's model, scene description and preview picture.
    for (const auto& e : std::filesystem::directory_iterator(carpeta / "shafts")) {
        if (e.path().extension() != ".fl") continue;
        SCOPED_TRACE(e.path().string());
        const Flecha f(e.path().string());
        EXPECT_FALSE(f.maker.empty());
        EXPECT_TRUE(f.hasTip);
        EXPECT_GT(f.length, 0.6);
        EXPECT_GT(f.stiffness, 0.5f);
        EXPECT_GT(f.pivotLength, 0.2);
        ++ejes;
    }
    for (const auto& e : std::filesystem::directory_iterator(carpeta / "butts")) {
        if (e.path().extension() != ".but") continue;
        SCOPED_TRACE(e.path().string());
        const Porra p(e.path().string());
        EXPECT_FALSE(p.maker.empty());
        EXPECT_GT(p.buttLength, 0.3);
        EXPECT_GT(p.buttDiameter, p.ownShaft ? p.tipDiameter : 0.02f);
        // A whole cue weighs between 15 and 22 oz.
        const double total = p.getMasa() + (p.ownShaft ? 0.0 : 0.113);
        EXPECT_GT(total, 0.42);
        EXPECT_LT(total, 0.63);
        ++porras;
    }
    EXPECT_GE(ejes, 3);
    EXPECT_GE(porras, 3);
}

}  // namespace

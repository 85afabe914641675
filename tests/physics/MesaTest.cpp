#include "physics/Mesa.h"

#include "foundation/AesCipher.h"
#include "foundation/StorageKey.h"
#include "physics/Bola.h"
#include "physics/Tapete.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using cuevora::test::contentDir;
using cuevora::test::TempDir;
using cuevora::test::WorkFolderScope;

// ---------------------------------------------------------------------------------------------
// Physics models written for the tests.

struct Triangulo {
    Vector3d a, b, c;
};

struct MallaAse {
    std::string nombre;
    std::vector<Triangulo> caras;
    std::string superficie;
    std::vector<std::pair<int, int>> aristas;  // vertex pairs, vertices numbered 3 per face
};

std::string numero(double v) {
    std::ostringstream s;
    s.precision(9);
    s << v;
    return s.str();
}

std::string ase(const std::vector<MallaAse>& mallas) {
    std::string t = "*3DSMAX_ASCIIEXPORT 200\n";
    for (const MallaAse& m : mallas) {
        t += "*GEOMOBJECT {\n*NODE_NAME \"" + m.nombre + "\"\n*MESH {\n*MESH_VERTEX_LIST {\n";
        int v = 0;
        for (const Triangulo& c : m.caras) {
            for (const Vector3d& p : {c.a, c.b, c.c}) {
                t += "*MESH_VERTEX " + std::to_string(v++) + " " + numero(p.x) + " " + numero(p.y) + " " + numero(p.z) + "\n";
            }
        }
        t += "}\n*MESH_FACE_LIST {\n";
        for (std::size_t f = 0; f < m.caras.size(); ++f) {
            const int b = static_cast<int>(3 * f);
            t += "*MESH_FACE " + std::to_string(f) + ": A: " + std::to_string(b) + " B: " + std::to_string(b + 1) +
                 " C: " + std::to_string(b + 2) + " AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0\n";
        }
        t += "}\n*MESH_EDGE_LIST {\n";
        for (std::size_t e = 0; e < m.aristas.size(); ++e) {
            t += "*MESH_EDGE " + std::to_string(e) + ": " + std::to_string(m.aristas[e].first) + " " +
                 std::to_string(m.aristas[e].second) + "\n";
        }
        t += "}\n*MESH_NORMALS {\n";
        for (std::size_t f = 0; f < m.caras.size(); ++f) {
            const Triangulo& c = m.caras[f];
            const Vector3d n = c.b.difference(c.a).cross(c.c.difference(c.a)).normalized();
            const std::string texto = " " + numero(n.x) + " " + numero(n.y) + " " + numero(n.z) + "\n";
            t += "*MESH_FACENORMAL " + std::to_string(f) + texto;
            for (int k = 0; k < 3; ++k) t += "*MESH_VERTEXNORMAL " + std::to_string(3 * f + k) + texto;
        }
        t += "}\n}\n";
        if (!m.superficie.empty()) t += "*PROP_SURFACE = " + m.superficie + "\n";
        t += "}\n";
    }
    return t;
}

// A horizontal square of side 2 * mitad at (x, y, z), facing up.
MallaAse cuadrado(const std::string& nombre, double x, double y, double z, double mitad, const std::string& sup = "") {
    return {nombre,
            {{{x - mitad, y - mitad, z}, {x + mitad, y - mitad, z}, {x + mitad, y + mitad, z}},
             {{x - mitad, y - mitad, z}, {x + mitad, y + mitad, z}, {x - mitad, y + mitad, z}}},
            sup,
            {}};
}

// A vertical face across x = x0 from y0 to y1 and z0 to z1, facing -x.
MallaAse pared(const std::string& nombre, double x0, double y0, double y1, double z0, double z1) {
    return {nombre, {{{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}}, {{x0, y1, z0}, {x0, y0, z1}, {x0, y1, z1}}}, "", {}};
}

const MallaAse kArea = cuadrado("playing_area", 0, 0, 0, 0.5);  // 1 x 1 m

// ---------------------------------------------------------------------------------------------

class MesaTest : public ::testing::Test {
protected:
    WorkFolderScope trabajo{contentDir() / "bin"};
    TempDir dir;

    // A table file holding `json` (the common keys are added), beside a physics scene of
    // `mallas` named "f.xml".
    std::string mesa(const std::string& nombre, const std::string& json, const std::vector<MallaAse>& mallas = {}) {
        if (!mallas.empty()) {
            dir.write("m.ase", ase(mallas));
            std::string xml = "<scene><searchGfxFile>m</searchGfxFile>";
            for (const MallaAse& m : mallas) xml += "<object name='" + m.nombre + "' defaultMesh='" + m.nombre + "'/>";
            dir.write("f.xml", xml + "</scene>");
        }
        return dir.write(nombre, R"({"description": {"en": "d"}, "specs": {"en": "s"})" +
                                     std::string(json.empty() ? "" : ", ") + json + "}")
            .string();
    }

    static std::string error(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

// ---------------------------------------------------------------------------------------------
// Table files

TEST_F(MesaTest, NearerFilesOverrideTheirAncestors) {
    mesa("base.mes", R"("name": "Pro", "manufacturer": "M", "tableSize": "9", "type": ["Pool"], "lmPrefix": "A",
        "physics_file": "f.xml", "gfx_file": "g.xml", "cfRestitCushion": 0.8, "cfFrictionMult": 1.1,
        "price": {"real": 100, "virtual": 7}, "variationPrefix": "base",
        "sound": {"cushion": {"low": [1, 2, 3, 4, 5], "multiplier": 0.5}})");
    mesa("azul.mes", R"("parent": "base.mes", "name": "Blue", "cfRestitCushion": 0, "cfFrictionMult": 1.3,
        "variationPrefix": "blue", "manufacturer": "")");
    const std::string ruta = mesa("oscura.mes", R"("parent": "azul.mes", "name": "Dark", "tableSize": "10")");
    const Mesa m(ruta);
    EXPECT_EQ(m.getNombre(), "Pro");
    EXPECT_EQ(m.variationNames, "Blue Dark");
    EXPECT_EQ(m.getIdentificador(), "M Pro 10ft Blue Dark");
    EXPECT_EQ(m.getFabricante(), "M");
    EXPECT_EQ(m.gameTypes, std::vector<std::string>{"pool"});
    EXPECT_EQ(m.gameTypeMask, 1);
    EXPECT_EQ(m.realPrice, 100);
    EXPECT_EQ(m.virtualPrice, 7);
    EXPECT_DOUBLE_EQ(m.cfRestitCushion, 0.8);  // a 0 below does not override
    EXPECT_DOUBLE_EQ(m.cfFrictionMult, 1.3);
    EXPECT_EQ(m.physicsFile, dir.path().string() + "\\f.xml");
    EXPECT_EQ(m.gfxPath, dir.path().string() + "\\g.xml");
    EXPECT_EQ(m.variationPrefixes, (std::vector<std::string>{"base_", "blue_"}));
    EXPECT_EQ(m.lightmapPrefix, "   A");  // one space per level read below the one that set it
    EXPECT_EQ(m.cushionSoundLow, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(m.cushionSoundMultiplier, 0.5f);
}

TEST_F(MesaTest, EveryDefault) {
    const Mesa m(mesa("t.mes", R"("name": "Pro", "manufacturer": "M", "tableSize": "12")"));
    EXPECT_EQ(m.lightmapPrefix, "M Pro 12ft");
    EXPECT_EQ(m.lightmapLocation, "M Pro 12ft");
    EXPECT_EQ(m.variationNames, "");
    EXPECT_TRUE(m.physicsFile.empty());
    EXPECT_DOUBLE_EQ(m.cfRestitCushion, 0.75);
    EXPECT_DOUBLE_EQ(m.cfRestitPocketFace, 0.5);
    EXPECT_DOUBLE_EQ(m.cfCushionImpulseFrictionFactor, 1.0);
    EXPECT_DOUBLE_EQ(m.cfCushionHeightFactor, 0.18);
    EXPECT_DOUBLE_EQ(m.cfRotationMult, 1.0);
    EXPECT_DOUBLE_EQ(m.cfFrictionMult, 1.0);
    EXPECT_DOUBLE_EQ(m.cfFrictionCushionMult, 1.0);
    EXPECT_DOUBLE_EQ(m.tdf, 1.0);
    EXPECT_DOUBLE_EQ(m.cfSpinZCushion, 0.01);  // no game type
    EXPECT_DOUBLE_EQ(m.alturaBanda(), 0.036);
    EXPECT_EQ(m.getLongitud(), 0.0);
    EXPECT_FALSE(m.fisicaCargada());
    EXPECT_EQ(m.getParametrosJson(), "{\n    \"size\": \"12\",\n    \"tdf\": \"1.0000\",\n    \"speed\": \"0.7500\"\n}\n");
    // An own lightmap prefix gets one leading space.
    EXPECT_EQ(Mesa(mesa("l.mes", R"("lmPrefix": "A")")).lightmapPrefix, " A");
    EXPECT_EQ(Mesa(mesa("s.mes", R"("tableSize": "big")")).getParametrosJson().find("\"size\": \"0\"") != std::string::npos,
              true);
}

TEST_F(MesaTest, CushionDefaultsByGameType) {
    struct Caso {
        std::string tipo;
        double giro;
        float multiplicador;
        std::vector<float> bajo, alto;
    };
    for (const Caso& c : {Caso{"pool", 0.015, 1.0f, {0, 1.6f, 100, 0}, {0, 0.005f, 30, 0.93f}},
                          Caso{"snooker", 0.025, 0.8f, {0, 1, 1, 1}, {0.1f, 0, 15, 0.5f}},
                          Caso{"poolchinese", 0.025, 0.8f, {0, 1, 1, 1}, {0.1f, 0, 15, 0.5f}},
                          Caso{"carom", 0.01, 1.0f, {0, 0.4f, 1, 0.4f}, {5, 0, 20, 1}},
                          Caso{"pyramid", 0.01, 0.8f, {0, 1, 1, 1}, {0.1f, 0, 15, 0.5f}}}) {
        // A multiplier of exactly 1.0 cannot be had on the snooker-like tables; three values
        // are not a curve.
        const Mesa m(mesa(c.tipo + ".mes", R"("type": [")" + c.tipo +
                                                R"("], "sound": {"cushion": {"multiplier": 1.0, "low": [9, 9, 9]}})"));
        EXPECT_DOUBLE_EQ(m.cfSpinZCushion, c.giro) << c.tipo;
        EXPECT_FLOAT_EQ(m.cushionSoundMultiplier, c.multiplicador) << c.tipo;
        EXPECT_EQ(m.cushionSoundLow, c.bajo) << c.tipo;
        EXPECT_EQ(m.cushionSoundHigh, c.alto) << c.tipo;
    }
    EXPECT_DOUBLE_EQ(Mesa(mesa("g.mes", R"("type": ["pool"], "cfSpinZCushion": 0.02)")).cfSpinZCushion, 0.02);
}

TEST_F(MesaTest, ParentsResolveOnlyInsideTheTablesFolder) {
    // Outside the table's own folder (a table file outside the tables folder keeps its
    // parents in its folder).
    TempDir otro;
    otro.write("fuera.mes", R"({"description": {"en": "d"}, "specs": {"en": "s"}, "name": "X"})");
    const std::string fuera = "..\\\\" + otro.path().filename().string() + "\\\\fuera.mes";  // JSON-escaped
    const std::string fueraError = error([&] { Mesa(mesa("a.mes", R"("parent": ")" + fuera + "\"")); });
    EXPECT_NE(fueraError.find("(outside the tables folder)"), std::string::npos) << fueraError;

    // The physics scene and the graphics a table names are held to the same folder: loading
    // the table never reads, nor writes a model cache, outside it.
    for (const char* clave : {"physics_file", "gfx_file"}) {
        const std::string mensaje = error([&] {
            Mesa(mesa("p.mes", "\"" + std::string(clave) + "\": \"..\\\\..\\\\..\\\\..\\\\escena\\\\f.xml\""));
        });
        EXPECT_NE(mensaje.find("file refused: "), std::string::npos) << clave << ": " << mensaje;
        EXPECT_NE(mensaje.find("(outside the tables folder)"), std::string::npos) << clave << ": " << mensaje;
    }
    EXPECT_EQ(Mesa(mesa("p2.mes", R"("physics_file": "sub\\f.xml", "gfx_file": "g.xml")")).gfxPath,
              dir.path().string() + "\\g.xml");

    // Cycles and chains too long.
    mesa("c1.mes", R"("parent": "c2.mes")");
    mesa("c2.mes", R"("parent": "c1.mes")");
    EXPECT_NE(error([&] { Mesa(dir.path().string() + "/c1.mes"); }).find("(parent chain loops)"), std::string::npos);
    EXPECT_NE(error([&] { Mesa(mesa("yo.mes", R"("parent": "yo.mes")")); }).find("(parent chain loops)"),
              std::string::npos);
    mesa("n0.mes", R"("name": "Root")");
    for (int i = 1; i <= Mesa::kMaxAncestros + 1; ++i) {
        mesa("n" + std::to_string(i) + ".mes", R"("parent": "n)" + std::to_string(i - 1) + R"(.mes")");
    }
    EXPECT_EQ(Mesa(dir.path().string() + "/n" + std::to_string(Mesa::kMaxAncestros) + ".mes").getNombre(), "Root");
    EXPECT_NE(error([&] { Mesa(dir.path().string() + "/n" + std::to_string(Mesa::kMaxAncestros + 1) + ".mes"); })
                  .find("(parent chain too deep)"),
              std::string::npos);

    // Missing or broken parents are reported.
    EXPECT_EQ(error([&] { Mesa(mesa("h.mes", R"("parent": "nadie.mes")")); }),
              "Parent table file not found: " + dir.path().string() + "\\nadie.mes");
    dir.write("roto.mes", "{ not json");
    EXPECT_EQ(error([&] { Mesa(mesa("h2.mes", R"("parent": "roto.mes")")); }),
              "Error parsing file " + dir.path().string() + "\\roto.mes");
    // Inside a subfolder is inside.
    std::filesystem::create_directory(dir.path() / "sub");
    dir.write("sub/p.mes", R"({"description": {"en": "d"}, "specs": {"en": "s"}, "name": "Sub"})");
    EXPECT_EQ(Mesa(mesa("h3.mes", R"("parent": "sub\\p.mes")")).getNombre(), "Sub");
}

TEST_F(MesaTest, AnEncipheredParentIsRead) {
    const std::string texto = R"({"description": {"en": "d"}, "specs": {"en": "s"}, "name": "Secret",
        "manufacturer": "Z"})";
    std::array<std::uint8_t, 32> clave;
    buildStorageKey(clave);
    const EncryptionResult r =
        encryptWithRandomIv(reinterpret_cast<const std::uint8_t*>(texto.data()), static_cast<int>(texto.size()), clave.data());
    dir.write("p.mesx", std::string(r.bytes.begin(), r.bytes.end()));
    const Mesa m(mesa("h.mes", R"("parent": "p.mes", "name": "Var")"));
    EXPECT_EQ(m.getIdentificador(), "Z Secret ft Var");
}

// ---------------------------------------------------------------------------------------------
// Physics

TEST_F(MesaTest, TheDigestNeedsThePhysics) {
    const Mesa m(mesa("t.mes", R"("name": "Pro")"));
    EXPECT_EQ(error([&] { m.getHash(); }), "Table physics must be loaded in order to calculate the table hash.");
    EXPECT_EQ(error([&] { m.calcularHash(); }), "Table physics must be loaded in order to calculate the table hash.");
}

TEST_F(MesaTest, RolesFromObjectNames) {
    std::vector<MallaAse> mallas{kArea, cuadrado("cloth", 0, 0, 0, 0.6, "cloth.srf")};
    for (int n = 1; n <= 6; ++n) {
        if (n == 3) mallas.push_back(cuadrado("pos_pocket3", 9, 9, 0, 0.05));  // before pocket 3
        mallas.push_back(cuadrado("pocket" + std::to_string(n) + "_catch", 0.1 * n, 0.7, -0.1, 0.04, "pocket.srf"));
        mallas.push_back(cuadrado("int_pocket" + std::to_string(n), 0.1 * n, 0.7, -0.05, 0.04, "pocket.srf"));
    }
    mallas.push_back(pared("cushion1_a", 0.5, -0.5, 0.0, 0.0, 0.03));
    mallas.push_back(pared("cushion1_b", 0.5, 0.0, 0.5, 0.0, 0.03));
    mallas.push_back(pared("cushion3", -0.5, -0.5, 0.5, 0.0, 0.04));
    mallas.push_back(pared("int_cushion_x", 0.45, 0.6, 0.65, 0.0, 0.03));
    mallas.push_back(cuadrado("sup_cushion", 0.7, 0, 0.04, 0.05, "wood.srf"));
    mallas.push_back(cuadrado("border_cloth", 0.6, 0, 0.036, 0.05, "cloth.srf"));
    mallas.push_back(cuadrado("rail_outer", 0.8, 0, 0.0, 0.05, "other.srf"));
    Mesa m(mesa("t.mes", R"("name": "Roles", "type": ["carom"], "physics_file": "f.xml")", mallas));
    ASSERT_TRUE(m.cargarFisica(0.028575));
    ASSERT_TRUE(m.fisicaCargada());

    ASSERT_EQ(m.troneras().size(), 6u);
    ASSERT_EQ(m.descriptoresTronera().size(), 6u);
    for (int n = 1; n <= 6; ++n) {
        const auto& lista = m.troneras()[static_cast<std::size_t>(n - 1)];
        ASSERT_EQ(lista.size(), 2u);
        for (const auto* e : lista) EXPECT_EQ(e->id, n);
        for (const auto* e : m.interioresTronera()[static_cast<std::size_t>(n - 1)]) EXPECT_EQ(e->id, 0);
    }
    EXPECT_FLOAT_EQ(static_cast<float>(m.getTronera(3).centro.x), 9.0f);   // from the marker
    EXPECT_FLOAT_EQ(static_cast<float>(m.getTronera(2).centro.x), 0.2f);   // from the pocket itself
    EXPECT_FLOAT_EQ(static_cast<float>(m.getTronera(2).centro.z), -0.1f);
    EXPECT_NEAR(m.getTronera(2).diametro, 0.08 * std::sqrt(2.0), 1e-6);    // the square's diagonal
    EXPECT_EQ(m.getTronera(2).direccion.z, 1.0);
    EXPECT_EQ(m.bolasEnTronera, std::vector<std::int32_t>(6, 0));

    ASSERT_EQ(m.bandas().size(), 3u);
    EXPECT_EQ(m.bandas()[0].size(), 4u);  // two objects for cushion 1
    EXPECT_TRUE(m.bandas()[1].empty());
    for (const auto* e : m.bandas()[2]) {
        EXPECT_EQ(e->id, 3);
        EXPECT_EQ(e->surface, &m.superficieBanda());
    }
    ASSERT_EQ(m.bocas().size(), 2u);
    EXPECT_EQ(m.bocas()[0]->surface, &m.superficieBoca());
    EXPECT_EQ(m.elementosTapete().size(), 2u);
    EXPECT_EQ(m.elementosTapete()[0]->surface, m.superficieTapete());
    EXPECT_EQ(m.superficieTapete(), m.escenaFisica().superficie("TAPETE_SURFACE"));
    EXPECT_EQ(m.superioresBanda().size(), 2u);
    EXPECT_EQ(m.bordesTapete().size(), 2u);
    EXPECT_EQ(m.otros().size(), 2u);
    EXPECT_NE(m.otros()[0]->surface, nullptr);

    EXPECT_FLOAT_EQ(static_cast<float>(m.ancho()), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(m.largo()), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(m.alturaBanda()), 0.04f);  // carom: the highest cushion vertex
    EXPECT_EQ(m.rejilla().nx(), 26);
    EXPECT_EQ(m.getHash().size(), 32u);

    // Default rail edges: the playing area's edges at cushion height and 5 cm out, 3 mm higher.
    ASSERT_EQ(m.segmentosBorde().size(), 8u);
    EXPECT_FLOAT_EQ(static_cast<float>(m.segmentosBorde()[0].a.x), -0.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(m.segmentosBorde()[1].a.x), -0.55f);
    EXPECT_FLOAT_EQ(static_cast<float>(m.segmentosBorde()[1].a.z), 0.043f);
    EXPECT_FLOAT_EQ(static_cast<float>(m.segmentosBorde()[7].b.y), 0.55f);
}

TEST_F(MesaTest, AMarkerlessPocketNumberGrowsTheListsWithEmptyPockets) {
    Mesa m(mesa("t.mes", R"("physics_file": "f.xml")", {kArea, cuadrado("pocket4", 0.3, 0.3, -0.1, 0.04)}));
    m.cargarFisica(0.028575);
    ASSERT_EQ(m.troneras().size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(m.troneras()[static_cast<std::size_t>(i)].empty());
        EXPECT_EQ(m.getTronera(i + 1).diametro, 0.0);
        EXPECT_EQ(m.getTronera(i + 1).direccion.length(), 0.0);
    }
    EXPECT_GT(m.getTronera(4).diametro, 0.0);
    EXPECT_TRUE(m.bolasEnTronera.empty());  // one counter per pocket interior
}

TEST_F(MesaTest, SurfacesFromTheClothLaidOnTheTable) {
    const std::vector<MallaAse> mallas{kArea, cuadrado("cloth", 0, 0, 0, 0.6, "cloth.srf"),
                                       pared("cushion1", 0.5, -0.5, 0.5, 0, 0.03),
                                       pared("int_cushion", 0.45, 0.6, 0.65, 0.0, 0.03)};
    // Without a cloth: the cloth surface has no friction or rolling, the table's own keep 1.
    Mesa sin(mesa("t.mes", R"("physics_file": "f.xml", "cfRestitCushion": 0.8, "cfRestitPocketFace": 0.4)", mallas));
    sin.cargarFisica(0.028575);
    const TipoSuperficie* t = sin.superficieTapete();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cfFriction, 0.0f);
    EXPECT_EQ(t->cfRotation, 0.0f);
    EXPECT_EQ(t->cfRotation2, 0.0f);
    EXPECT_EQ(t->rollingAccuracy, 0.0f);
    EXPECT_EQ(t->cfRestitution, 0.55f);
    EXPECT_EQ(sin.superficieBanda().cfFriction, 1.0f);
    EXPECT_EQ(sin.superficieBoca().cfRotation, 1.0f);
    EXPECT_EQ(sin.superficieBanda().cfRestitution, 0.8f);
    EXPECT_EQ(sin.superficieBoca().cfRestitution, 0.4f);

    // With a cloth, and the table's multipliers.
    Tapete pano(L"..\\data\\cloths\\valdora_tournament.clt");
    pano.cargar();
    pano.useLevel = 50;
    pano.aplicarUso();
    Mesa con(mesa("u.mes", R"("physics_file": "f.xml", "cfFrictionMult": 1.5, "cfRotationMult": 2,
        "cfFrictionCushionMult": 0.5)"));
    con.tapete = &pano;
    con.cargarFisica(0.028575);
    const double s = pano.slide, k = pano.roll, c = pano.cushionMultiplier;
    EXPECT_EQ(con.superficieTapete()->cfFriction, static_cast<float>(s * 1.5));
    EXPECT_EQ(con.superficieTapete()->cfRotation, static_cast<float>(k * 2));
    EXPECT_EQ(con.superficieTapete()->cfRotation2, static_cast<float>(pano.roll2 * 2));
    EXPECT_EQ(con.superficieTapete()->rollingAccuracy, static_cast<float>(pano.rollingAccuracy));
    EXPECT_EQ(con.superficieBanda().cfFriction, static_cast<float>(c * s * 0.5));
    EXPECT_EQ(con.superficieBoca().cfFriction, static_cast<float>(c * s * 0.5 * 0.9));
    EXPECT_EQ(con.superficieBoca().cfRotation, static_cast<float>(2 * k));
    EXPECT_EQ(con.superficieBanda().cfRotation2, static_cast<float>(2 * k));

    // A second load while loaded changes nothing, even with another cloth.
    const ElementoFisicoMesa* primero = &con.elementos().front();
    pano.useLevel = 100;
    pano.aplicarUso();
    EXPECT_TRUE(con.cargarFisica(0.028575));
    EXPECT_EQ(&con.elementos().front(), primero);
    EXPECT_EQ(con.superficieBanda().cfFriction, static_cast<float>(c * s * 0.5));
    // Unloaded and loaded again, the new wear applies.
    con.liberarRejilla();
    EXPECT_FALSE(con.fisicaCargada());
    EXPECT_EQ(con.superficieTapete(), nullptr);
    EXPECT_TRUE(con.elementos().empty());
    EXPECT_TRUE(con.segmentosBorde().empty());
    con.cargarFisica(0.028575);
    EXPECT_EQ(con.superficieBanda().cfFriction, static_cast<float>(c * pano.slide * 0.5));
}

TEST_F(MesaTest, CushionHeightByGameType) {
    const std::vector<MallaAse> mallas{kArea, pared("cushion1", 0.5, -0.5, 0.5, 0, 0.05)};
    for (const auto& [tipo, altura] : std::vector<std::pair<std::string, double>>{
             {"pool", 0.036}, {"snooker", 0.029}, {"poolbritish", 0.0265}, {"poolchinese", 0.03156},
             {"carom", static_cast<double>(0.05f)}, {"pyramid", static_cast<double>(0.05f)}}) {
        Mesa m(mesa(tipo + ".mes", R"("physics_file": "f.xml", "type": [")" + tipo + "\"]", mallas));
        m.cargarFisica(0.028575);
        EXPECT_DOUBLE_EQ(m.alturaBanda(), altura) << tipo;
    }
    // Later flags win: snooker and pool together are a pool table.
    Mesa ambos(mesa("ambos.mes", R"("physics_file": "f.xml", "type": ["pool", "snooker"])", mallas));
    ambos.cargarFisica(0.028575);
    EXPECT_DOUBLE_EQ(ambos.alturaBanda(), 0.036);
}

TEST_F(MesaTest, RailEdgesFromABorderObject) {
    MallaAse borde{"border_table",
                   {{{-0.5, -0.5, 0.04}, {0.5, -0.5, 0.04}, {0.5, 0.5, 0.04}}, {{-0.5, -0.5, 0.04}, {0.5, 0.5, 0.04}, {-0.5, 0.5, 0.04}}},
                   "",
                   {{0, 1}, {1, 2}, {4, 5}, {5, 0}}};
    Mesa m(mesa("t.mes", R"("physics_file": "f.xml")", {kArea, borde}));
    m.cargarFisica(0.028575);
    ASSERT_EQ(m.segmentosBorde().size(), 4u);
    // Each edge from its second vertex to its first.
    EXPECT_FLOAT_EQ(static_cast<float>(m.segmentosBorde()[0].a.x), 0.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(m.segmentosBorde()[0].b.x), -0.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(m.segmentosBorde()[3].a.y), -0.5f);
    EXPECT_TRUE(m.elementos().empty());  // the border object adds no triangle
}

TEST_F(MesaTest, LoadFailures) {
    // No physics file named.
    Mesa nada(mesa("n.mes", R"("name": "N")"));
    EXPECT_EQ(error([&] { nada.cargarFisica(0.028575); }), "Error loading table physics file ");
    // A physics file that is not there: the scene loader's error.
    Mesa falta(mesa("f.mes", R"("physics_file": "nada.xml")"));
    EXPECT_EQ(error([&] { falta.cargarFisica(0.028575); }).rfind("Error file not found: ", 0), 0u);

    // No playing area.
    Mesa sinArea(mesa("s.mes", R"("name": "Sin", "physics_file": "f.xml")", {cuadrado("cloth", 0, 0, 0, 0.6)}));
    EXPECT_EQ(error([&] { sinArea.cargarFisica(0.028575); }), "Error, playing area not found Sin");
    EXPECT_FALSE(sinArea.fisicaCargada());
    EXPECT_TRUE(sinArea.elementos().empty());
    EXPECT_EQ(error([&] { sinArea.cargarFisica(0.028575); }), "Error, playing area not found Sin");  // again, cleanly

    // Role names whose number is not 1 to 9.
    for (const std::string nombre : {"pocket0", "cushionX", "pocket", "int_pocket_1", "pos_pocketA"}) {
        Mesa m(mesa(nombre + ".mes", R"("physics_file": "f.xml")", {kArea, cuadrado(nombre, 0, 0, -0.1, 0.05)}));
        EXPECT_EQ(error([&] { m.cargarFisica(0.028575); }), "Invalid physics object name " + nombre);
        EXPECT_FALSE(m.fisicaCargada());
    }
    // A radius no grid can be built for.
    Mesa radio(mesa("r.mes", R"("physics_file": "f.xml")", {kArea}));
    EXPECT_THROW(radio.cargarFisica(0.0), std::invalid_argument);
    EXPECT_FALSE(radio.fisicaCargada());
    EXPECT_TRUE(radio.cargarFisica(0.028575));
}

TEST_F(MesaTest, TheDigestFollowsGeometryAndCoefficients) {
    const std::vector<MallaAse> mallas{kArea, cuadrado("cloth", 0, 0, 0, 0.6, "cloth.srf"),
                                       pared("cushion1", 0.5, -0.5, 0.5, 0, 0.03),
                                       cuadrado("pocket1", 0.6, 0.6, -0.1, 0.04, "pocket.srf")};
    auto digest = [&](const std::string& nombre, const std::string& extra) {
        Mesa m(mesa(nombre, R"("physics_file": "f.xml", "name": "D", "manufacturer": "M")" + extra, mallas));
        m.cargarFisica(0.028575);
        const std::string d = m.getHash();
        m.liberarRejilla();
        m.cargarFisica(0.028575);
        EXPECT_EQ(m.getHash(), d);  // reloading gives the same digest
        return d;
    };
    const std::string base = digest("a.mes", "");
    EXPECT_EQ(digest("b.mes", ""), base);
    EXPECT_NE(digest("c.mes", R"(, "cfRestitCushion": 0.7)"), base);
    EXPECT_NE(digest("d.mes", R"(, "cfSpinZCushion": 0.02)"), base);
    EXPECT_NE(digest("e.mes", R"(, "version": "2")"), base);   // the element's own digest
    EXPECT_NE(digest("f.mes", R"(, "type": ["pool"])"), base);  // and the cushion height
    EXPECT_EQ(digest("g.mes", R"(, "tdf": 2)"), base);          // not in the digest
}

// ---------------------------------------------------------------------------------------------
// The shipped tables

struct Real {
    const char* archivo;
    const char* identificador;
    double ancho, largo, altura;
    std::size_t troneras;
};

class MesasReales : public ::testing::TestWithParam<Real> {
protected:
    WorkFolderScope trabajo{contentDir() / "bin"};
};

TEST_P(MesasReales, LoadWithTheirPocketsCushionsAndCloth) {
    const Real& r = GetParam();
    Mesa m(std::string("..\\data\\tables\\") + r.archivo);
    EXPECT_EQ(m.getIdentificador(), r.identificador);
    Tapete pano(L"..\\data\\cloths\\valdora_tournament.clt");
    pano.cargar();
    pano.aplicarUso();
    m.tapete = &pano;
    ASSERT_TRUE(m.cargarFisica(0.028575));
    EXPECT_NEAR(m.ancho(), r.ancho, 1e-6);
    EXPECT_NEAR(m.largo(), r.largo, 1e-6);
    EXPECT_NEAR(m.alturaBanda(), r.altura, 1e-6);
    EXPECT_EQ(m.bandas().size(), 4u);
    for (const auto& banda : m.bandas()) EXPECT_FALSE(banda.empty());
    EXPECT_EQ(m.troneras().size(), r.troneras);
    EXPECT_EQ(m.interioresTronera().size(), r.troneras);
    EXPECT_EQ(m.bolasEnTronera.size(), r.troneras);
    EXPECT_EQ(m.bocas().empty(), r.troneras == 0);
    EXPECT_FALSE(m.elementosTapete().empty());
    EXPECT_FALSE(m.bordesTapete().empty());
    EXPECT_FALSE(m.superioresBanda().empty());
    EXPECT_FALSE(m.otros().empty());
    EXPECT_EQ(m.segmentosBorde().size(), 8u);
    for (std::size_t n = 1; n <= r.troneras; ++n) {
        const auto d = m.getTronera(static_cast<int>(n));
        // Each pocket faces the table from just beyond a corner or the middle of a long side.
        EXPECT_NEAR(d.direccion.length(), 1.0, 1e-9);
        EXPECT_LT(d.direccion.dot(d.centro), 0.0) << n;
        EXPECT_NEAR(std::fabs(d.centro.y), n == 2 || n == 5 ? 0.0 : r.largo / 2 - 0.04, 0.04) << n;
        EXPECT_GT(d.diametro, 0.08);
        EXPECT_LT(d.diametro, 0.14);
    }
    // The pockets are numbered up the -x side and down the +x side.
    if (r.troneras == 6) {
        EXPECT_LT(m.getTronera(1).centro.x, 0.0);
        EXPECT_LT(m.getTronera(1).centro.y, 0.0);
        EXPECT_GT(m.getTronera(4).centro.x, 0.0);
        EXPECT_GT(m.getTronera(4).centro.y, 0.0);
    }
    EXPECT_EQ(m.getHash().size(), 32u);
}

INSTANTIATE_TEST_SUITE_P(
    Tablas, MesasReales,
    ::testing::Values(Real{"pool_9ft\\halvorsen_classic_9ft.mes", "Halvorsen Classic 9ft", 1.27, 2.54, 0.036, 6},
                      Real{"pool_9ft\\halvorsen_classic_9ft_tight.mes", "Halvorsen Classic 9ft Tight", 1.27, 2.54, 0.036, 6},
                      Real{"snooker_12ft\\ashcombe_championship_12ft.mes", "Ashcombe Championship 12ft", 1.778, 3.569,
                           0.029, 6},
                      Real{"carom_10ft\\verdier_match_10ft.mes", "Verdier Match 10ft", 1.42, 2.84, 0.037, 0}));

TEST(MesaReal, TheTightTableInheritsFromTheClassic) {
    WorkFolderScope trabajo{contentDir() / "bin"};
    const Mesa base("..\\data\\tables\\pool_9ft\\halvorsen_classic_9ft.mes");
    const Mesa hija("..\\data\\tables\\pool_9ft\\halvorsen_classic_9ft_tight.mes");
    EXPECT_EQ(hija.getNombre(), "Classic");
    EXPECT_EQ(hija.variationNames, "Tight");
    EXPECT_EQ(hija.manufacturer, base.manufacturer);
    EXPECT_EQ(hija.gameTypes, base.gameTypes);
    EXPECT_DOUBLE_EQ(hija.cfRestitCushion, 1.03);
    EXPECT_DOUBLE_EQ(hija.cfRestitPocketFace, base.cfRestitPocketFace);
    EXPECT_NE(hija.physicsFile, base.physicsFile);
    EXPECT_EQ(hija.variationPrefixes, std::vector<std::string>{"tight_"});
}

TEST(MesaReal, BallsMeetTheShippedPoolTable) {
    WorkFolderScope trabajo{contentDir() / "bin"};
    Mesa m("..\\data\\tables\\pool_9ft\\halvorsen_classic_9ft.mes");
    ASSERT_TRUE(m.cargarFisica(0.028575));
    EXPECT_EQ(m.rejilla().nx(), 32);
    EXPECT_EQ(m.rejilla().ny(), 54);
    EXPECT_EQ(m.rejilla().nz(), 14);
    const double r = 0.028575;

    // Rolling at the foot cushion (4) near the middle: the nose line above the ball's equator.
    Bola b;
    b.position = {0.2, 1.27 - r - 0.01, 0.0};
    b.velocity = {0.0, 1.0, 0.0};
    double t = 0.0;
    ContactoMesa c;
    ASSERT_TRUE(m.detectarContacto(b, t, c, 0.05));
    EXPECT_EQ(c.type, GeometriaMesa::BANDA);
    EXPECT_EQ(c.elementId, 4);
    EXPECT_TRUE(c.flag);
    EXPECT_GT(t, 0.01);
    EXPECT_LT(t, 0.012);

    // Dropping through side pocket 5: caught at its bottom.
    const auto boca = m.getTronera(5);
    Bola cae;
    cae.position = {boca.centro.x + 0.06, 0.0, -0.1};
    cae.velocity = {0.0, 0.0, -1.0};
    ContactoMesa dentro;
    ASSERT_TRUE(m.detectarContacto(cae, t, dentro, 0.05));
    EXPECT_EQ(dentro.type, GeometriaMesa::TRONERA);
    EXPECT_EQ(dentro.elementId, 5);
    EXPECT_NEAR(t, 0.02, 1e-6);

    // A ball on the cloth far from everything touches nothing.
    Bola quieta;
    quieta.position = {0.0, 0.0, 0.0};
    quieta.onSurface = true;
    quieta.restingElement = *m.elementosTapete().front();
    EXPECT_FALSE(m.detectarContacto(quieta, t, c, 0.001));
}

}  // namespace

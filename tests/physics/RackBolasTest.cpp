// Ball sets: file keys and defaults, colours, the set's own cue ball, digests, copies, the
// serialised set and its refusals, and the content shipped under data/ballsets.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/JsonStore.h"
#include "foundation/ValueDigest.h"
#include "physics/AreaY.h"
#include "physics/RackBolas.h"
#include "platform/Paths.h"
#include "support/JuegoBolas.h"
#include "support/TestSupport.h"

namespace {

using cuevora::test::juegoBolas;
using cuevora::test::TempDir;

// The argument is pasted in as raw JSON text after a comma, so it must hold at least one key and
// no trailing comma. The wrapper gives no ball count, radius or mass: each caller supplies them,
// or leaves one out to provoke a refusal.
std::string conjunto(const std::string& claves) {
    return R"({"name": "Classic", "description": {"en": "x"}, "specs": {"en": "y"}, "type": ["pool"], )" + claves + "}";
}

// Loading goes through a real file, because the set looks for its textures and previews relative
// to where it was read.
RackBolas leer(const TempDir& dir, const std::string& json, const std::string& nombre = "set.bst") {
    return RackBolas(dir.write(nombre, json).string());
}

// Turns a refusal into its text so tests can compare messages exactly. An exception not derived
// from std::runtime_error passes through and fails the test.
std::string mensajeDe(const TempDir& dir, const std::string& json) {
    try {
        leer(dir, json);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    // Reached only when the set loads. The text matches no expected message, so a missing refusal
    // shows up as a plain string difference.
    return "no error";
}

// A set built without a file differs from a loaded one: its dirt level is 0 instead of 10 and its
// spherical quality 0.0 instead of 0.5.
TEST(RackBolasTest, DefaultSet) {
    const RackBolas r;
    ASSERT_EQ(r.balls.size(), 1u);
    EXPECT_EQ(r.balls[0].radius, 0.028575);
    EXPECT_EQ(r.dirtLevel, 0);
    EXPECT_EQ(r.balls[0].dirt, 0.0f);
    EXPECT_EQ(r.radius, 0.0);
    EXPECT_EQ(r.sphericalQuality, 0.0);
    EXPECT_EQ(r.frictionFullDirtyFactor, 1.85);
    EXPECT_FALSE(r.shareCueBall || r.acceptCueBall || r.isTrainingSet);
    EXPECT_EQ(r.tileX, 1.0f);
    EXPECT_EQ(r.tileY, 1.0f);
    EXPECT_TRUE(r.usaCueBallPropia());
    // Compares addresses: the cue ball in use has to be the set's own member, not an equal copy of
    // it.
    EXPECT_EQ(&r.getCueBallEnUso(), &r.ownCueBall);
    // The identifier is maker, space, name, as in "Tessera Classic", so a set with neither leaves
    // just the space.
    EXPECT_EQ(r.getIdentificador(), " ");
}

TEST(RackBolasTest, KeysDefaultsAndPerBallValues) {
    TempDir dir;
    // Each friction block gives a single parameter on purpose, to show that defaults are filled in
    // parameter by parameter and not for the block as a whole.
    const RackBolas r = leer(dir, conjunto(R"("maker": "Tessera", "numballs": 3, "radius": 0.028575, "mass": 0.17,
        "sphericalQuality": 0.7, "frictionParams": {"regular": {"p1": 0.01}, "frozen": {"p3": -1.5},
        "frictionFullDirtyFactor": 2.0}, "isTrainingSet": true, "cueball": {"share": false},
        "balls": {"2": {"radius": 0.03, "mass": 0.2, "hash": "abc"}}, "tileX": 0, "tileY": 2)"));
    ASSERT_EQ(r.balls.size(), 3u);
    EXPECT_EQ(r.maker, "Tessera");
    EXPECT_EQ(r.getIdentificador(), "Tessera Classic");
    EXPECT_EQ(r.getFabricante(), "Tessera");
    EXPECT_EQ(r.dirtLevel, 10);
    EXPECT_EQ(r.cueBallIndex, 0u);
    EXPECT_EQ(r.sphericalQuality, 0.7);
    // Only p1 was given, so 0.01 replaces the default 0.009951 and the other two stay. In the
    // frozen triple below only p3 changes, from -1.088 to -1.5.
    EXPECT_EQ(r.regularFriction, (std::array<double, 3>{0.01, 0.108, -1.088}));
    EXPECT_EQ(r.frozenFriction, (std::array<double, 3>{0.02, 0.108, -1.5}));
    EXPECT_EQ(r.frictionFullDirtyFactor, 2.0);
    EXPECT_TRUE(r.isTrainingSet);
    // The "cueball" object holds only "share": false, so accepting other cue balls keeps its
    // default of true.
    EXPECT_FALSE(r.shareCueBall);
    EXPECT_TRUE(r.acceptCueBall);
    EXPECT_EQ(r.tileX, 1.0f);  // 0 means no tiling
    EXPECT_EQ(r.tileY, 2.0f);
    for (std::size_t i = 0; i < 3; ++i) {
        const Bola& b = r.balls[i];
        EXPECT_EQ(b.number, static_cast<int>(i));
        // The key "2" under "balls" is the ball's number counted from 0, so it overrides the last
        // of the three balls and the others take the set's values.
        EXPECT_EQ(b.radius, i == 2 ? 0.03 : 0.028575);
        EXPECT_EQ(b.mass, i == 2 ? 0.2 : 0.17);
        EXPECT_EQ(b.sphericalQuality, 0.7);
        EXPECT_EQ(b.regularFriction, r.regularFriction);
        EXPECT_EQ(b.frozenFriction, r.frozenFriction);
        EXPECT_EQ(b.frictionFullDirtyFactor, 2.0);
        EXPECT_EQ(b.dirt, 0.0f);  // the loaded level reaches the balls only through setSuciedad
    }
    EXPECT_EQ(r.hashTexturaBola(2), "abc");
    EXPECT_EQ(r.hashTexturaBola(1), "");

    // A file without the optional keys.
    const RackBolas minimo = leer(dir, conjunto(R"("numballs": "1", "radius": 0.02, "mass": 0.1)"), "min.bst");
    // The count of this file was written as the string "1", so numeric text is accepted for it.
    EXPECT_EQ(minimo.sphericalQuality, 0.5);
    EXPECT_TRUE(minimo.shareCueBall);
    EXPECT_TRUE(minimo.acceptCueBall);
    EXPECT_FALSE(minimo.isTrainingSet);
    EXPECT_EQ(minimo.maker, "");
    EXPECT_EQ(minimo.gfxFolder, "");
    EXPECT_EQ(minimo.regularFriction, (std::array<double, 3>{0.009951, 0.108, -1.088}));
}

// Colours are settled in ascending ball order: a ball left with no usable colour takes the list of
// the ball before it, and ball 0 starts from grey.
TEST(RackBolasTest, ColoursInheritFromThePreviousBall) {
    TempDir dir;
    const RackBolas r = leer(dir, conjunto(R"("numballs": 5, "radius": 0.028575, "mass": 0.17, "colours": {
        "1": [[255, 0, 0], [0, 0, 255, 51], [1, 2]],
        "2": [[0, 255, 0]],
        "4": [[10]]})"));
    using C = RackBolas::Color;
    // Computed with the same float division so that the exact comparisons below hold.
    const float f = 240.0f / 255.0f;
    EXPECT_EQ(r.colours.at(0), (std::vector<C>{{f, f, f, 1.0f}}));
    // Components are divided by 255, so an alpha of 51 gives 0.2. A colour with three components
    // gets alpha 1.
    EXPECT_EQ(r.colours.at(1), (std::vector<C>{{1, 0, 0, 1}, {0, 0, 1, 0.2f}}));  // two-component colour skipped
    EXPECT_EQ(r.colours.at(2), (std::vector<C>{{0, 1, 0, 1}}));
    EXPECT_EQ(r.colours.at(3), r.colours.at(2));  // ball 3 without colours draws as ball 2
    // Dropping [10] leaves ball 4 with an empty list, so it inherits from ball 3, which itself
    // inherited from ball 2.
    EXPECT_EQ(r.colours.at(4), r.colours.at(2));  // only a colour of fewer than 3 components
    // Without any colours every ball is (240, 240, 240).
    const RackBolas gris = leer(dir, conjunto(R"("numballs": 3, "radius": 0.02, "mass": 0.1)"), "gris.bst");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gris.colours.at(i), (std::vector<C>{{f, f, f, 1.0f}}));
    // A component that is not a number refuses the whole file, whereas a colour with too few
    // components is merely skipped.
    EXPECT_EQ(mensajeDe(dir, conjunto(R"("numballs": 2, "radius": 0.02, "mass": 0.1, "colours": {"1": [[1, "x", 3]]})")),
              "Not valid colour of ball 1");
}

// Valid counts run from 1 to 22, and each ball's radius and mass must be positive and finite. The
// message names the ball at fault.
TEST(RackBolasTest, RefusesBadCountsAndSizes) {
    TempDir dir;
    struct Caso {
        std::string claves;
        std::string mensaje;
    };
    // A count of 0 reads the same as a missing one, while -4 and 23 are reported with their value.
    // JSON has no literal for nan or inf, so those arrive as strings.
    for (const auto& c : std::vector<Caso>{
             {R"("radius": 0.02, "mass": 0.1)", "Number of balls not specified"},
             {R"("numballs": 0, "radius": 0.02, "mass": 0.1)", "Number of balls not specified"},
             {R"("numballs": 23, "radius": 0.02, "mass": 0.1)", "Number of balls not valid: 23"},
             {R"("numballs": -4, "radius": 0.02, "mass": 0.1)", "Number of balls not valid: -4"},
             {R"("numballs": 2, "mass": 0.1)", "Not valid radius of ball 0"},
             {R"("numballs": 2, "radius": 0.02)", "Not valid mass of ball 0"},
             {R"("numballs": 2, "radius": 0.02, "mass": 0.1, "balls": {"1": {"radius": -0.02}})", "Not valid radius of ball 1"},
             {R"("numballs": 2, "radius": "nan", "mass": 0.1)", "Not valid radius of ball 0"},
             {R"("numballs": 2, "radius": 0.02, "mass": "inf")", "Not valid mass of ball 0"},
         }) {
        SCOPED_TRACE(c.claves);
        EXPECT_EQ(mensajeDe(dir, conjunto(c.claves)), c.mensaje);
    }
    // 22 is the largest count allowed, and the shipped snooker set needs all of it.
    EXPECT_EQ(leer(dir, conjunto(R"("numballs": 22, "radius": 0.02, "mass": 0.1)")).balls.size(), 22u);
}

TEST(RackBolasTest, OwnCueBallSet) {
    TempDir dir;
    // The files must exist before the set is loaded, since the loader searches the folder for
    // them. Their contents are not images, so loading cannot depend on decoding them.
    dir.write("gfx/0.tgax", "enciphered or not, it exists");
    dir.write("gfx/Tessera Classic_cueball_preview.png", "png");
    dir.write("gfx/Tessera Classic_preview.pngx", "png");
    // The set and its "cueball" object give different tiles, so the checks can tell which of the
    // two each value came from.
    const RackBolas r = leer(dir, conjunto(R"("maker": "Tessera", "numballs": 2, "radius": 0.02, "mass": 0.1,
        "packs": ["base"], "gfx_file": "gfx", "tileX": 3, "tileY": 4, "isTrainingSet": true,
        "cueball": {"tileX": 0, "tileY": 0.5}, "balls": {"0": {"hash": "d41d8cd9"}})"));
    const CueBall& c = r.ownCueBall;
    EXPECT_EQ(c.name, "Classic");
    EXPECT_EQ(c.packs, (std::vector<std::string>{"base"}));
    EXPECT_EQ(c.maker, "Tessera");
    EXPECT_EQ(c.getIdentificador(), "Tessera Classic");
    EXPECT_EQ(c.tileX, 3.0f);  // 0 takes the set's tile
    EXPECT_EQ(c.tileY, 0.5f);
    // The cue ball has no hash key of its own here: it takes the one recorded for ball 0, just as
    // its texture is file number 0.
    EXPECT_EQ(c.textureDigest, "d41d8cd9");
    EXPECT_TRUE(c.isTrainingSet);
    // The back pointer holds the address of this very set, so it has to be set again whenever a
    // set is copied.
    EXPECT_EQ(c.owner, &r);
    const std::string gfx = dir.path().string() + "\\gfx";  // game paths join with "\"
    EXPECT_EQ(r.gfxFolder, gfx);
    EXPECT_EQ(c.texturePath, gfx + "\\0.tgax");
    // Both sides are resolved first, so the check is about which file is meant and not how its
    // path is spelled.
    EXPECT_EQ(platform::resolvePath(c.previewPath), platform::resolvePath(gfx + "\\Tessera Classic_cueball_preview.png"));
    EXPECT_EQ(r.previewPath, gfx + "\\Tessera Classic_preview.pngx");
}

// Files are added from the lowest priority to the highest, and each new one must win over those
// already there: png, pngx, tga, ddsx, then bmp.
TEST(RackBolasTest, TextureFilesAreFoundByNumberAndExtensionOrder) {
    TempDir dir;
    const std::string carpeta = dir.path().string();
    EXPECT_EQ(findTextureFile(carpeta, 3), "");
    dir.write("3.bmp", "b");
    EXPECT_EQ(findTextureFile(carpeta, 3), carpeta + "\\3.bmp");
    dir.write("3.ddsx", "d");
    EXPECT_EQ(findTextureFile(carpeta, 3), carpeta + "\\3.ddsx");
    dir.write("3.tga", "t");
    EXPECT_EQ(findTextureFile(carpeta, 3), carpeta + "\\3.tga");
    dir.write("3.pngx", "p");
    EXPECT_EQ(findTextureFile(carpeta, 3), carpeta + "\\3.pngx");
    dir.write("3.png", "p");
    EXPECT_EQ(findTextureFile(carpeta, 3), carpeta + "\\3.png");
    // The whole number has to match: the files for ball 3 must not be taken for ball 13.
    EXPECT_EQ(findTextureFile(carpeta, 13), "");
}

// Rebuilds the digest by hand, so a change to the fields, their order or their formatting fails
// here.
TEST(RackBolasTest, DigestAndParameters) {
    TempDir dir;
    const std::string base = R"("maker": "Tessera", "numballs": 2, "radius": 0.028575, "mass": 0.17)";
    const RackBolas r = leer(dir, conjunto(base));
    // The order is part of the digest: ball count, maker, the two cue ball flags, radius,
    // spherical quality. Both flags are 1 here, so this line does not tell which of them comes
    // first.
    std::string esperado = valueDigestInt(2) + valueDigest("Tessera") + valueDigestInt(1) + valueDigestInt(1) +
                           valueDigestDouble(0.028575) + valueDigestDouble(0.5);
    // The three regular friction parameters, the three frozen ones and the full-dirty factor, all
    // at their defaults.
    for (double p : {0.009951, 0.108, -1.088, 0.02, 0.108, -1.088, 1.85}) esperado += valueDigestDouble(p);
    // The qualified call takes the base class digest; a plain getHash() would return the finished
    // digest this test is trying to rebuild.
    esperado += r.ElementoJuego::getHash();
    EXPECT_EQ(r.getHash(), valueDigest(esperado));
    // Per-ball sizes, masses and textures do not take part; the set's physics does.
    EXPECT_EQ(leer(dir, conjunto(base + R"(, "balls": {"1": {"mass": 0.3, "hash": "x"}}, "gfx_file": "g")"), "b.bst").getHash(),
              r.getHash());
    EXPECT_NE(leer(dir, conjunto(base + R"(, "sphericalQuality": 0.6)"), "c.bst").getHash(), r.getHash());
    // The file key "acceptOther" sets the flag called acceptCueBall in the code, which is part of
    // the digest.
    EXPECT_NE(leer(dir, conjunto(base + R"(, "cueball": {"acceptOther": false})"), "d.bst").getHash(), r.getHash());

    JsonStore parametros;
    ASSERT_TRUE(parametros.loadFromText(r.getParametrosJson(), L""));
    EXPECT_EQ(parametros.getString("acceptCueBall"), "1");
    EXPECT_EQ(parametros.getString("shareCueBall"), "1");
    EXPECT_EQ(parametros.getString("sphericalQuality"), "0.5");
}

TEST(RackBolasTest, CopiesKeepTheirCueBallInUse) {
    TempDir dir;
    const RackBolas original = leer(dir, conjunto(R"("maker": "T", "numballs": 2, "radius": 0.02, "mass": 0.1)"));
    // A memberwise copy would leave the cue ball in use and its owner pointing into the original,
    // so copying has to redirect both to the new set.
    RackBolas copia = original;
    EXPECT_TRUE(copia.usaCueBallPropia());
    EXPECT_EQ(&copia.getCueBallEnUso(), &copia.ownCueBall);
    EXPECT_EQ(copia.ownCueBall.owner, &copia);
    const CueBall catalogo;
    // An outside cue ball is held by address and not owned. Unlike the set's own, it must stay the
    // same object in every copy.
    copia.setCueBallEnUso(&catalogo);
    RackBolas otra;
    // Assignment is tested apart from the copy constructor because it is separate code that has to
    // treat the pointers the same way.
    otra = copia;
    EXPECT_EQ(&otra.getCueBallEnUso(), &catalogo);  // the same catalogue cue-ball set
    // Null means going back to the set's own cue ball, so getCueBallEnUso always has something to
    // return.
    otra.setCueBallEnUso(nullptr);
    EXPECT_TRUE(otra.usaCueBallPropia());
    // Balls are deep copies.
    copia.balls[1].position = {1, 2, 3};
    EXPECT_EQ(original.balls[1].position, Vector3d{});
}

TEST(RackBolasTest, DirtMarksHistoryAndFilters) {
    TempDir dir;
    RackBolas r = leer(dir, conjunto(R"("numballs": 4, "radius": 0.02, "mass": 0.1)"));
    r.setSuciedad(35);
    EXPECT_EQ(r.dirtLevel, 35);
    for (const Bola& b : r.balls) EXPECT_EQ(b.dirt, 35.0f);

    Bola::Marca m;
    m.strength = 0.015f;
    r.balls[0].anadirMarca(m);
    // Halving 0.015 leaves 0.0075, which is weak enough for the mark to be removed instead of
    // kept.
    r.atenuarMarcas(0.5f);
    EXPECT_TRUE(r.balls[0].marks.empty());

    // Ball 2 gets one leftover of each kind, so the checks after limpiarHistorial show what is
    // cleared and that the position is kept.
    r.balls[2].pocketed = true;
    r.balls[2].position = {0.3, 0.4, 0};
    r.balls[2].velocity = {1, 0, 0};
    r.balls[2].onSurface = true;
    r.balls[2].anadirMarca(m);
    r.balls[2].tableContacts.resize(2);
    const auto embocadas = r.filtrarBolas([](const Bola& b) { return b.pocketed; });
    ASSERT_EQ(embocadas.size(), 1u);
    EXPECT_EQ(embocadas[0].number, 2);
    const auto enJuego = r.filtrarBolas([](const Bola& b) { return b.estaEnJuego(); });
    EXPECT_EQ(enJuego.size(), 3u);

    r.limpiarHistorial();
    const Bola& b = r.balls[2];
    EXPECT_FALSE(b.pocketed);
    EXPECT_EQ(b.velocity, Vector3d{});
    EXPECT_TRUE(b.marks.empty());
    EXPECT_TRUE(b.tableContacts.empty());
    EXPECT_FALSE(b.onSurface);
    EXPECT_EQ(b.position, (Vector3d{0.3, 0.4, 0}));
    EXPECT_EQ(r.getBola(2).number, 2);
    // Four balls are numbered 0 to 3, so 4 is the first number out of range.
    EXPECT_THROW(r.getBola(4), std::out_of_range);
}

// The layout is a ball count, then a version and a body for each ball, then the cue ball index.
// Factors and placement area take up space only in balls that have them.
TEST(RackBolasTest, SerialisedSetRoundTrip) {
    RackBolas origen = juegoBolas(16);
    // Every ball gets its own position, so balls restored in the wrong order would be noticed.
    for (std::size_t i = 0; i < 16; ++i) origen.balls[i].position = {0.01 * i, -0.02 * i, 0};
    origen.balls[3].factors = {0.2, 0.2, 0.2};
    AreaY zona(-0.8, 0.5);
    origen.balls[0].hasPlacementArea = true;
    origen.balls[0].setPlacementArea(&zona);
    origen.cueBallIndex = 0;
    ByteVector bytes;
    origen.serialize(bytes);
    // 4 + 16 x (4 + ball size) + 4, with one ball carrying factors and one an area.
    const std::size_t tamanoBola = 109;
    // That is 4 + 16 x 113 + 24 + 40 + 4 = 1880 bytes: 24 for the three doubles of the factors and
    // 40 for the area.
    EXPECT_EQ(bytes.size(), 4 + 16 * (4 + tamanoBola) + 24 + 40 + 4);
    // The count 16 and the first ball's version 2, both as little-endian 32-bit values.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8), (std::vector<std::uint8_t>{16, 0, 0, 0, 2, 0, 0, 0}));

    RackBolas destino = juegoBolas(16);
    destino.balls[5].number = 5;
    ByteCursor cursor(bytes);
    destino.deserialize(cursor);
    EXPECT_TRUE(cursor.atEnd());
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(destino.balls[i].position, origen.balls[i].position);
    EXPECT_EQ(destino.balls[3].factors, (Vector3d{0.2, 0.2, 0.2}));
    ASSERT_NE(destino.balls[0].placementArea(), nullptr);
    // The area is rebuilt from the bytes as a separate object, so it can only be compared with the
    // original by its data.
    EXPECT_NE(destino.balls[0].placementArea(), &zona);
    EXPECT_EQ(destino.balls[0].placementArea()->datos(), zona.datos());
    // Writing the restored set again also covers the fields that are not compared one by one
    // above.
    ByteVector otra;
    destino.serialize(otra);
    EXPECT_EQ(otra, bytes);
}

// A refused record must leave the destination as it was, so everything has to be read and checked
// before any ball is changed.
TEST(RackBolasTest, SerialisedSetRefusals) {
    RackBolas diez = juegoBolas(10);
    ByteVector bytes;
    diez.serialize(bytes);
    // Patches a copy of the valid record, so each case differs from a good one in a single field.
    // The offset must leave room for four bytes.
    const auto conU32 = [&](std::size_t offset, std::uint32_t v) {
        ByteVector b = bytes;
        std::memcpy(&b[offset], &v, 4);
        return b;
    };
    ByteVector cientos;
    writeValue(cientos, std::uint32_t{200});
    struct Caso {
        const char* nombre;
        ByteVector bytes;
        std::size_t tamanoDestino;
    };
    // The index is the last four bytes, and 10 is one past the last of ten balls. Cutting five
    // bytes removes that index and the final byte of the last ball, so both cases fail only after
    // nearly everything has been read.
    const std::vector<Caso> casos = {
        {"count differs from the set", bytes, 16},
        {"more than 22 balls", cientos, 10},
        {"cue ball index beyond the set", conU32(bytes.size() - 4, 10), 10},
        {"ball version 3", conU32(4, 3), 10},
        {"truncated", ByteVector(bytes.begin(), bytes.end() - 5), 10},
        {"empty", ByteVector{}, 10},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        RackBolas destino = juegoBolas(c.tamanoDestino);
        // A marker position that the record does not contain: if it is still there afterwards, no
        // ball was partly overwritten.
        destino.balls[1].position = {7, 7, 7};
        ByteCursor cursor(c.bytes);
        EXPECT_THROW(destino.deserialize(cursor), BadRecord);
        EXPECT_EQ(destino.balls.size(), c.tamanoDestino);
        EXPECT_EQ(destino.balls[1].position, (Vector3d{7, 7, 7}));
    }
}

TEST(RackBolasTest, ShippedSetsLoad) {
    struct Caso {
        const char* archivo;
        std::size_t bolas;
        double radio, masa;
        std::int32_t tipos;
    };
    // The last column is a bit mask, so one set can serve several game types: 1 | 8 gives
    // pool_classic two.
    for (const auto& c : std::vector<Caso>{
             {"pool_classic/pool_classic.bst", 16, 0.028575, 0.17, 1 | 8},
             {"nineball/nineball.bst", 10, 0.028575, 0.17, 1},
             {"snooker_championship/snooker_championship.bst", 22, 0.02625, 0.142, 2},
             {"carom_tournament/carom_tournament.bst", 3, 0.03075, 0.21, 16},
         }) {
        SCOPED_TRACE(c.archivo);
        const RackBolas r((cuevora::test::sourceDir() / "data/ballsets" / c.archivo).string());
        ASSERT_EQ(r.balls.size(), c.bolas);
        EXPECT_EQ(r.gameTypeMask, c.tipos);
        EXPECT_EQ(r.colours.size(), c.bolas);
        EXPECT_TRUE(r.shareCueBall);
        EXPECT_FALSE(r.previewPath.empty());
        EXPECT_FALSE(r.ownCueBall.previewPath.empty());
        for (const Bola& b : r.balls) {
            // Exact equality works because the decimal text in the file and the literal in the
            // table convert to the same double.
            EXPECT_EQ(b.radius, c.radio);
            EXPECT_EQ(b.mass, c.masa);
            // Every ball has its texture, and the recorded digest is that of the file.
            const std::string png = std::to_string(b.number) + ".png";
            EXPECT_EQ(findTextureFile(r.gfxFolder, b.number), r.gfxFolder + "\\" + png);
            // Read through a path built from the .bst file's own folder, independently of
            // gfxFolder.
            const std::string bytes = cuevora::test::readFile(
                (cuevora::test::sourceDir() / "data/ballsets" / c.archivo).parent_path() / "textures" / png);
            ASSERT_FALSE(bytes.empty()) << b.number;
            // Replacing a shipped texture therefore also means updating that ball's "hash" in the
            // .bst file.
            EXPECT_EQ(md5Hex(bytes), r.hashTexturaBola(b.number)) << b.number;
        }
        EXPECT_EQ(r.ownCueBall.textureDigest, r.hashTexturaBola(0));
    }
}

}  // namespace

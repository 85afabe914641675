// The table's own graphics: cushion groups with their material copies, the object matrices,
// the cloth materials from the cloth in use, the model's depth, the cushion impacts, and the
// load's process-wide state put back.
#include "EscenaPrueba.h"

#include "foundation/TextUtils.h"
#include "physics/ContactoBlando.h"
#include "physics/Mesa.h"
#include "physics/Tapete.h"
#include "scene/CargaContenido.h"
#include "scene/PrefijosMaterial.h"
#include "scene/ShaderGlobals.h"
#include "scenegfx/Objeto3d.h"
#include "support/ContenidoMesa.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <filesystem>
#include <set>

using namespace cuevora::test;

namespace {

// A program that reads every value the table sends: object matrices, the cloth's uniforms and
// textures, and the cushion impacts.
const char* kShd = R"(<?xml version="1.0" encoding="utf-8"?>
<shader name="mesaprueba">
  <vertex file="mesaprueba.vert"/>
  <fragment file="mesaprueba.frag">
    <tstage name="dirt" type="sampler2D" desc="" uvLayer="1"/>
    <tstage name="texture" type="sampler2D" desc="" uvLayer="1"/>
    <tstage name="normalmap" type="sampler2D" desc="" uvLayer="1"/>
  </fragment>
</shader>)";
const char* kVert = R"(varying vec3 w;
void main() { gl_Position = ftransform(); w = (matrixObj * matrixObjInv * gl_Vertex).xyz; })";
const char* kFrag = R"(uniform sampler2D dirt; uniform sampler2D texture; uniform sampler2D normalmap;
uniform vec3 elcolor; uniform float suciedad, textureScale, cosang, sinang, noisePow, noiseUpper, funcRes, funcP;
uniform int numImpactos; uniform vec3 ptoImpacto[16]; uniform vec3 dirImpacto[16];
varying vec3 w;
void main() {
  vec3 c = elcolor * (suciedad + textureScale + cosang + sinang + noisePow + noiseUpper + funcRes + funcP);
  c += texture2D(dirt, w.xy).rgb + texture2D(texture, w.xy).rgb + texture2D(normalmap, w.xy).rgb;
  for (int i = 0; i < numImpactos; ++i) c += ptoImpacto[i] + dirImpacto[i];
  gl_FragColor = vec4(c, 1.0);
})";

class MesaGfx : public EscenaGlTest {
protected:
    void SetUp() override {
        EscenaGlTest::SetUp();
        instalarEscenasGraficas();
        dir.write("mesaprueba.shd", kShd);
        dir.write("mesaprueba.vert", kVert);
        dir.write("mesaprueba.frag", kFrag);
        escribirPng(dir.path() / "dirt.png", 0.1f, 0.1f, 0.1f);
        escribirPng(dir.path() / "tela.png", 0.0f, 0.5f, 0.0f);
        escribirPng(dir.path() / "relieve.png", 0.5f, 0.5f, 1.0f);
        tapete.dirtMap = (dir.path() / "dirt.png").string();
        tapete.textureMap = (dir.path() / "tela.png").string();
        tapete.bumpMap = (dir.path() / "relieve.png").string();
        tapete.colours.emplace_back("verde", "Brennick", 0.2f, 0.6f, 0.3f);
        tapete.currentColour = 0;
        tapete.useLevel = 40;
        tapete.textureScale = 2.0f;
        tapete.textureAngle = 90.0f;
    }

    void TearDown() override {
        instalarFabricaEscenas({});
        EscenaGlTest::TearDown();
    }

    /// A table file beside a scene of cushion groups, a cloth and a rail whose lowest vertex
    /// lies at z = -0.8.
    std::unique_ptr<Mesa> mesaConEscena(const std::string& prefijo = "") {
        ModeloEscena m;
        GmtMaterial cloth = materialModelo("tapete", 1, "mesaprueba.shd");
        cloth.mapas = {mapaModelo("dirt.png"), mapaModelo("tela.png"), mapaModelo("relieve.png")};
        m.materiales = {materialModelo("banda", 0, "mesaprueba.shd"), cloth};
        m.mallas = {triangulo("a_cushion_gfx", {0}), triangulo("b_cushion_gfx", {0}), triangulo("c_cushion_gfx", {0}),
                    triangulo("d_cushion_gfx", {0}), triangulo("e_cushion_gfx", {0}), triangulo("cloth_gfx", {1}),
                    triangulo("rail", {0}, "", {0, 0, -0.8f})};
        escribirEscena(m, "<object name='l_cushion_gfx_1' defaultMesh='a_cushion_gfx'/>"
                          "<object name='l2_cushion_gfx_1' defaultMesh='b_cushion_gfx'/>"
                          "<object name='r_cushion_gfx_2' defaultMesh='c_cushion_gfx'/>"
                          "<object name='end_cushion_gfx' defaultMesh='d_cushion_gfx'/>"
                          "<object name='foot_cushion_gfx_0' defaultMesh='e_cushion_gfx'/>"
                          "<object name='cloth' defaultMesh='cloth_gfx'/>"
                          "<object name='rail' defaultMesh='rail'/>");
        const std::string mes = dir.write("t.mes", "{\"name\":\"T\",\"manufacturer\":\"X\",\"tableSize\":\"9\","
                                                   "\"type\":[\"pool\"],\"version\":\"1\",\"description\":{\"en\":\"t\"},\"specs\":{\"en\":\"s\"},\"gfx_file\":\"m.xml\"" +
                                                       prefijo + "}")
                                    .string();
        auto mesa = std::make_unique<Mesa>(mes);
        return mesa;
    }

    static Objeto3d* objeto(const ObjetoEscena* o) { return dynamic_cast<Objeto3d*>(const_cast<ObjetoEscena*>(o)); }

    Tapete tapete;
};

std::array<float, 3> uniformeVec3(int programa, const char* nombre) {
    std::array<float, 3> v{-1, -1, -1};
    glGetUniformfv(static_cast<GLuint>(programa), glGetUniformLocation(static_cast<GLuint>(programa), nombre), v.data());
    return v;
}

}  // namespace

TEST_F(MesaGfx, CushionGroupsGetOneMaterialCopyPerNumberAndTheClothItsValues) {
    auto mesa = mesaConEscena();
    mesa->tapete = &tapete;
    ASSERT_TRUE(mesa->cargarGfx(false, {}));

    ASSERT_EQ(mesa->cushionGfxGroups.size(), 3u);
    const auto& g1 = mesa->cushionGfxGroups.at(1);
    const auto& g2 = mesa->cushionGfxGroups.at(2);
    const auto& g0 = mesa->cushionGfxGroups.at(0);
    ASSERT_EQ(g1.size(), 2u);
    ASSERT_EQ(g2.size(), 1u);
    ASSERT_EQ(g0.size(), 2u);
    EXPECT_EQ(g0[0]->nombreObjeto(), "d_cushion_gfx");
    EXPECT_EQ(g0[1]->nombreObjeto(), "e_cushion_gfx");
    // Group 1's two objects share one copy; group 2 has another; group 0 keeps the original.
    const int original = g0[0]->materialObjeto().getIdentity();
    EXPECT_EQ(g0[1]->materialObjeto().getIdentity(), original);
    EXPECT_EQ(g1[0]->materialObjeto().getIdentity(), g1[1]->materialObjeto().getIdentity());
    EXPECT_NE(g1[0]->materialObjeto().getIdentity(), original);
    EXPECT_NE(g2[0]->materialObjeto().getIdentity(), original);
    EXPECT_NE(g2[0]->materialObjeto().getIdentity(), g1[0]->materialObjeto().getIdentity());
    const std::set<int> programas{g0[0]->materialObjeto().program.getId(), g1[0]->materialObjeto().program.getId(),
                                  g2[0]->materialObjeto().program.getId()};
    EXPECT_EQ(programas.size(), 3u);
    EXPECT_EQ(*programas.begin() > 0, true);

    // Every object's matrix reached its program (the rail's moves it 0.8 down).
    Objeto3d* rail = escena.buscarObjeto("rail");
    if (!rail) rail = dynamic_cast<Escena*>(mesa->getEscena())->buscarObjeto("rail");
    ASSERT_NE(rail, nullptr);
    float m[16] = {};
    const auto prg = static_cast<GLuint>(rail->material.program.getId());
    glGetUniformfv(prg, glGetUniformLocation(prg, "matrixObj"), m);
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    EXPECT_FLOAT_EQ(mesa->modelDepth, 0.8);

    // The cloth: colour, wear, scale and angle, and its three textures.
    Objeto3d* cloth = dynamic_cast<Escena*>(mesa->getEscena())->buscarObjeto("cloth_gfx");
    ASSERT_NE(cloth, nullptr);
    const int pc = cloth->material.program.getId();
    const auto c = uniformeVec3(pc, "elcolor");
    EXPECT_FLOAT_EQ(c[0], 0.2f);
    EXPECT_FLOAT_EQ(c[1], 0.6f);
    EXPECT_FLOAT_EQ(c[2], 0.3f);
    float v = 0.0f;
    glGetUniformfv(static_cast<GLuint>(pc), glGetUniformLocation(static_cast<GLuint>(pc), "suciedad"), &v);
    EXPECT_FLOAT_EQ(v, 0.4f);
    glGetUniformfv(static_cast<GLuint>(pc), glGetUniformLocation(static_cast<GLuint>(pc), "cosang"), &v);
    EXPECT_NEAR(v, 0.0f, 1e-6);
    EXPECT_EQ(cloth->material.getTextureStages().size(), 3u);
    mesa->descargarGfx();
}

TEST_F(MesaGfx, TheClothProgramsLeaveOutTheWearOfANewClothAndTheNoiseOfAClothWithoutIt) {
    // Each uniform exists only under its macro: it tells how the cloth's programs were built.
    dir.write("mesaprueba.frag", R"(uniform vec3 elcolor;
#ifdef TELA_NUEVA
uniform float sinDesgaste;
#else
const float sinDesgaste = 0.0;
#endif
#ifdef TELA_SIN_RUIDO
uniform float sinRuido;
#else
const float sinRuido = 0.0;
#endif
void main() { gl_FragColor = vec4(elcolor + sinDesgaste + sinRuido, 1.0); })");
    struct Caso {
        std::int16_t uso;
        float ruido;
        bool sinDesgaste, sinRuido;
    };
    for (const Caso& caso : {Caso{0, 0.0f, true, true}, Caso{40, 0.0f, false, true}, Caso{0, 0.3f, true, false},
                             Caso{40, 0.3f, false, false}}) {
        tapete.useLevel = caso.uso;
        tapete.noiseProportion = caso.ruido;
        auto mesa = mesaConEscena();
        mesa->tapete = &tapete;
        ASSERT_TRUE(mesa->cargarGfx(false, {}));
        Objeto3d* cloth = dynamic_cast<Escena*>(mesa->getEscena())->buscarObjeto("cloth_gfx");
        ASSERT_NE(cloth, nullptr);
        // The cloth and a cushion's own copy of the cushions' material alike.
        for (const int programa : {cloth->material.program.getId(),
                                   mesa->cushionGfxGroups.at(1).front()->materialObjeto().program.getId()}) {
            const auto id = static_cast<GLuint>(programa);
            EXPECT_EQ(glGetUniformLocation(id, "sinDesgaste") != -1, caso.sinDesgaste) << "wear " << caso.uso;
            EXPECT_EQ(glGetUniformLocation(id, "sinRuido") != -1, caso.sinRuido) << "noise " << caso.ruido;
        }
        mesa->descargarGfx();
        // The macros go with the load: a program built afterwards reads everything.
        for (const ShaderDefine& d : globalShaderConstants())
            EXPECT_TRUE(d.name != "TELA_NUEVA" && d.name != "TELA_SIN_RUIDO") << d.name;
    }
}

TEST_F(MesaGfx, AnEmptyClothPathFailsTheLoadAndAMissingTextureIsLeftOut) {
    auto mesa = mesaConEscena();
    mesa->tapete = &tapete;
    tapete.bumpMap = (dir.path() / "no_hay.png").string();
    ASSERT_TRUE(mesa->cargarGfx(false, {}));
    Objeto3d* cloth = dynamic_cast<Escena*>(mesa->getEscena())->buscarObjeto("cloth_gfx");
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(cloth->material.getTextureStages().size(), 2u);
    mesa->descargarGfx();

    tapete.dirtMap.clear();
    try {
        mesa->cargarGfx(false, {});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to load cloth texture ");
    }
    mesa->descargarGfx();
}

TEST_F(MesaGfx, ATableWithoutClothKeepsItsClothMaterials) {
    auto mesa = mesaConEscena();
    ASSERT_TRUE(mesa->cargarGfx(false, {}));
    Objeto3d* cloth = dynamic_cast<Escena*>(mesa->getEscena())->buscarObjeto("cloth_gfx");
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(cloth->material.getTextureStages().size(), 3u);  // the model's own maps
    const auto c = uniformeVec3(cloth->material.program.getId(), "elcolor");
    EXPECT_FLOAT_EQ(c[0], 0.0f);
    mesa->descargarGfx();
}

TEST_F(MesaGfx, ModelDepthWithoutVerticesAndTheStatePutBackAfterAFailedLoad) {
    auto mesa = mesaConEscena(",\"variationPrefix\":\"tight\"");
    mesa->calcularProfundidadModelo();
    EXPECT_DOUBLE_EQ(mesa->modelDepth, -1000.0);

    // The base load throws (the scene file is broken): prefixes and the loading flag are back.
    dir.write("m.xml", "<scene><searchGfxFile>nada</searchGfxFile></scene>");
    setBanderaCargaContenido(0);
    EXPECT_THROW(mesa->cargarGfx(false, {}), std::exception);
    EXPECT_TRUE(prefijosMaterial().empty());
    EXPECT_EQ(banderaCargaContenido(), 0);
}

TEST_F(MesaGfx, ImpactsReachEveryCushionObjectOnlyOncePhysicsAndGroupsExist) {
    mesaConEscena();
    Mesa mesa(rutaDatos("tables/pool_9ft/halvorsen_classic_9ft.mes"));
    mesa.gfxPath = (dir.path() / "m.xml").string();
    ContactoBlando c;
    c.axis = {3.0, 4.0, 9.0};
    c.penetration = 0.002;
    c.storedOffset = {0.5f, 0.25f, 0.03f};
    // Neither physics nor cushion groups: nothing happens.
    mesa.enviarImpactos({c});
    ASSERT_TRUE(mesa.cargarGfx(false, {}));
    const auto& g1 = mesa.cushionGfxGroups.at(1);
    const auto prg = static_cast<GLuint>(g1[0]->materialObjeto().program.getId());
    auto numImpactos = [&] {
        GLint n = -1;
        glGetUniformiv(prg, glGetUniformLocation(prg, "numImpactos"), &n);
        return n;
    };
    mesa.enviarImpactos({c});  // groups but no physics yet
    EXPECT_EQ(numImpactos(), 0);

    mesa.tapete = &contenidoPool().tapete;
    mesa.cargarFisica(0.028575);
    mesa.tapete = nullptr;
    mesa.enviarImpactos({c, c});
    EXPECT_EQ(numImpactos(), 2);
    const auto p = uniformeVec3(static_cast<int>(prg), "ptoImpacto[1]");
    EXPECT_FLOAT_EQ(p[0], 0.5f);
    EXPECT_FLOAT_EQ(p[2], 0.03f);
    const auto d = uniformeVec3(static_cast<int>(prg), "dirImpacto[0]");
    EXPECT_FLOAT_EQ(d[0], 0.0012f);
    EXPECT_FLOAT_EQ(d[1], 0.0016f);
    EXPECT_FLOAT_EQ(d[2], 0.0f);
    // Every object of every group got them, group 0 too.
    const auto prg0 = static_cast<GLuint>(mesa.cushionGfxGroups.at(0)[1]->materialObjeto().program.getId());
    GLint n0 = -1;
    glGetUniformiv(prg0, glGetUniformLocation(prg0, "numImpactos"), &n0);
    EXPECT_EQ(n0, 2);

    // No records: the count goes to 0, the arrays keep what they held.
    mesa.enviarImpactos({});
    EXPECT_EQ(numImpactos(), 0);
    EXPECT_FLOAT_EQ(uniformeVec3(static_cast<int>(prg), "ptoImpacto[1]")[0], 0.5f);

    // Releasing the graphics leaves the physics.
    mesa.descargarGfx();
    EXPECT_TRUE(mesa.cushionGfxGroups.empty());
    EXPECT_TRUE(mesa.fisicaCargada());
    EXPECT_FALSE(mesa.gfxCargado());
}

TEST_F(MesaGfx, TheShippedPoolTableLoadsAndUnloadsTwiceWithNoGlObjectLeftOver) {
    // The shipped content from this program's private copy, where the model caches are written.
    const WorkFolderScope contenido(contentDir() / "bin");
    ContenidoMesa& pool = contenidoPool();
    Mesa& mesa = pool.mesa;
    ASSERT_NE(pool.tapete.colorActual(), nullptr);
    const std::array<int, 4> antes = liveGlObjects();

    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        SCOPED_TRACE(vuelta);
        ASSERT_TRUE(mesa.cargarGfx(false, {}));
        ASSERT_TRUE(mesa.gfxCargado());
        // Six numbered cushions with a material of their own each, and the jaws unnumbered.
        ASSERT_EQ(mesa.cushionGfxGroups.size(), 7u);
        std::set<int> materiales;
        for (int n = 1; n <= 6; ++n) {
            ASSERT_EQ(mesa.cushionGfxGroups.at(n).size(), 1u);
            materiales.insert(mesa.cushionGfxGroups.at(n)[0]->materialObjeto().getIdentity());
        }
        EXPECT_EQ(materiales.size(), 6u);
        EXPECT_EQ(mesa.cushionGfxGroups.at(0).size(), 1u);
        // The legs stand 0.8 m below the cloth.
        EXPECT_NEAR(mesa.modelDepth, 0.8, 1e-6);

        // The cloth takes the cloth's colour and its three textures, on its bed and cushions.
        auto* escena = dynamic_cast<Escena*>(mesa.getEscena());
        ASSERT_NE(escena, nullptr);
        for (const char* nombre : {"cloth_gfx", "cloth_gfx_cushion_gfx_3"}) {
            SCOPED_TRACE(nombre);
            Objeto3d* cloth = escena->buscarObjeto(nombre);
            ASSERT_NE(cloth, nullptr);
            const auto c = uniformeVec3(cloth->material.program.getId(), "elcolor");
            EXPECT_FLOAT_EQ(c[0], pool.tapete.colorActual()->components[0]);
            EXPECT_FLOAT_EQ(c[1], pool.tapete.colorActual()->components[1]);
            EXPECT_FLOAT_EQ(c[2], pool.tapete.colorActual()->components[2]);
            const auto& etapas = cloth->material.getTextureStages();
            ASSERT_EQ(etapas.size(), 3u);
            for (const auto& etapa : etapas) EXPECT_GT(etapa->textureName, 0);
        }
        // The rails are the plain wood (no variation prefix on this table).
        Objeto3d* rail = escena->buscarObjeto("rail_gfx");
        ASSERT_NE(rail, nullptr);
        EXPECT_EQ(rail->material.name, "rail");

        // Drawn from above (x from -0.8 to 0.8 m, y from -1.4 to 1.4 m over the 128 pixels):
        // the bed in the cloth's colour (blue before green before red), the rail in brown wood.
        // No lamp is lit here, so the bed shows only the table's ambient share of its colour.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.8, 0.8, -1.4, 1.4, -5.0, 5.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mesa.pintar(nullptr);
        glFinish();
        const Rgba8 bed = gl->pixel(64, 80);
        EXPECT_GT(bed[2], bed[1]);
        EXPECT_GT(bed[1], bed[0]);
        EXPECT_GT(bed[2], 10);
        const Rgba8 wood = gl->pixel(123, 91);
        EXPECT_GT(wood[0], wood[1]);
        EXPECT_GT(wood[1], wood[2]);

        ASSERT_TRUE(mesa.descargarGfx());
        EXPECT_TRUE(mesa.fisicaCargada());
        EXPECT_EQ(liveGlObjects(), antes);
    }
}

TEST_F(MesaGfx, TheTightVariationDrawsItsOwnRails) {
    const WorkFolderScope contenido(contentDir() / "bin");
    Mesa mesa(rutaDatos("tables/pool_9ft/halvorsen_classic_9ft_tight.mes"));
    mesa.tapete = &contenidoPool().tapete;
    ASSERT_TRUE(mesa.cargarGfx(false, {}));
    Objeto3d* rail = dynamic_cast<Escena*>(mesa.getEscena())->buscarObjeto("rail_gfx");
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(rail->material.name, "tight_rail");
    EXPECT_TRUE(prefijosMaterial().empty());
    mesa.descargarGfx();
}

TEST_F(MesaGfx, TheShippedClothReadsItsWeaveAndReliefAsOnePicture) {
    // The packed picture holds the relief's two tilts in red and green and the grey weave in
    // blue, texel for texel.
    const std::filesystem::path texturas = contentDir() / "data" / "common" / "textures";
    const auto leer = [&texturas](const char* nombre) {
        FIBITMAP* imagen = FreeImage_Load(FIF_PNG, (texturas / nombre).string().c_str());
        EXPECT_NE(imagen, nullptr) << nombre;
        return imagen;
    };
    FIBITMAP* tejido = leer("textura_tapete.png");
    FIBITMAP* relieve = leer("textura_tapete_b.png");
    FIBITMAP* juntos = leer("textura_tapete_rt.png");
    ASSERT_TRUE(tejido && relieve && juntos);
    ASSERT_EQ(FreeImage_GetWidth(juntos), FreeImage_GetWidth(relieve));
    ASSERT_EQ(FreeImage_GetHeight(juntos), FreeImage_GetHeight(relieve));
    int distintos = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(juntos); ++y) {
        for (unsigned x = 0; x < FreeImage_GetWidth(juntos); ++x) {
            RGBQUAD t{}, r{}, j{};
            FreeImage_GetPixelColor(tejido, x, y, &t);
            FreeImage_GetPixelColor(relieve, x, y, &r);
            FreeImage_GetPixelColor(juntos, x, y, &j);
            if (j.rgbRed != r.rgbRed || j.rgbGreen != r.rgbGreen || j.rgbBlue != t.rgbGreen || t.rgbRed != t.rgbBlue)
                ++distintos;
        }
    }
    EXPECT_EQ(distintos, 0);
    for (FIBITMAP* imagen : {tejido, relieve, juntos}) FreeImage_Unload(imagen);

    // The shipped cloth's programs, on the bed and on a cushion's copy, read the relief map
    // alone: the weave comes from its blue.
    const WorkFolderScope contenido(contentDir() / "bin");
    ContenidoMesa& pool = contenidoPool();
    ASSERT_FALSE(pool.tapete.mapaTejidoEnRelieve().empty());
    ASSERT_TRUE(pool.mesa.cargarGfx(false, {}));
    auto* escena = dynamic_cast<Escena*>(pool.mesa.getEscena());
    ASSERT_NE(escena, nullptr);
    for (const char* nombre : {"cloth_gfx", "cloth_gfx_cushion_gfx_3"}) {
        const Objeto3d* cloth = escena->buscarObjeto(nombre);
        ASSERT_NE(cloth, nullptr) << nombre;
        const auto id = static_cast<GLuint>(cloth->material.program.getId());
        EXPECT_EQ(glGetUniformLocation(id, "texture"), -1) << nombre;
        EXPECT_NE(glGetUniformLocation(id, "normalmap"), -1) << nombre;
    }
    EXPECT_TRUE(pool.mesa.descargarGfx());
}

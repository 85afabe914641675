// Drawing a scene under Mesa's llvmpipe: level-of-detail choice and its queries, culling against
// the frustum planes, the passes with materials bound once for consecutive equal materials,
// reflection groups with their cube maps, and the release of everything a scene made.
#include "EscenaPrueba.h"

#include "foundation/Vector3d.h"
#include "scene/Texturas.h"
#include "scenegfx/Objeto3d.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace cuevora::test;

// Counts calls of GLEW's entry points while it lives: programs made current (not 0) and
// activations of texture unit 2.
class ContadorGl {
public:
    ContadorGl() {
        usos = activaciones = 0;
        usarReal = __glewUseProgram;
        activarReal = __glewActiveTexture;
        __glewUseProgram = &usar;
        __glewActiveTexture = &activar;
    }
    ~ContadorGl() {
        __glewUseProgram = usarReal;
        __glewActiveTexture = activarReal;
    }
    static inline int usos = 0;
    static inline int activaciones = 0;

private:
    static void GLAPIENTRY usar(GLuint p) {
        if (p != 0) ++usos;
        usarReal(p);
    }
    static void GLAPIENTRY activar(GLenum unidad) {
        if (unidad == GL_TEXTURE2) ++activaciones;
        activarReal(unidad);
    }
    static inline PFNGLUSEPROGRAMPROC usarReal = nullptr;
    static inline PFNGLACTIVETEXTUREPROC activarReal = nullptr;
};

class EscenaDibujo : public EscenaGlTest {
protected:
    // Objects a, b, c (one material), lists of 1, 3 and 2 entries.
    std::string escenaDeListas() {
        ModeloEscena modelo;
        modelo.materiales = {materialModelo("m", 0)};
        for (const char* n : {"a", "b", "c", "d", "e", "f"}) modelo.mallas.push_back(triangulo(n, {0}));
        return escribirEscena(modelo,
                              "<object name='table_cushion_gfx_left' defaultMesh='a'/>"
                              "<object name='cushion_gfx'><quality id='0'><lod mesh='b' distance='2'/>"
                              "<lod mesh='c' distance='10'/><lod mesh='d' distance='30'/></quality></object>"
                              "<object name='cushion'><quality id='0'><lod mesh='e' distance='1'/>"
                              "<lod mesh='f' distance='5'/></quality></object>");
    }
    ListaLod* lista(const std::string& nombre) {
        for (const auto& l : escena.listas()) {
            if (l->nombre == nombre) return l.get();
        }
        return nullptr;
    }
};

TEST_F(EscenaDibujo, ListQueries) {
    ASSERT_TRUE(escena.cargar(escenaDeListas(), false, {}));
    ASSERT_EQ(escena.numListasLod(), 3);
    EXPECT_EQ(escena.listaLod(-3), escena.listas().front().get());
    EXPECT_EQ(escena.listaLod(99), escena.listas().back().get());
    int llamadas = 0;
    escena.paraCadaObjeto([&](Objeto3d&) { ++llamadas; });
    EXPECT_EQ(llamadas, 6);
    const auto cojines = escena.buscarObjetosCushion();
    ASSERT_EQ(cojines.size(), 2u);
    EXPECT_EQ(cojines[0]->nombre, "table_cushion_gfx_left");
    EXPECT_EQ(cojines[1]->nombre, "cushion_gfx");
    Escena vacia;
    EXPECT_EQ(vacia.listaLod(0), nullptr);
    EXPECT_EQ(vacia.seleccionarLod(0, nullptr), nullptr);
}

TEST_F(EscenaDibujo, TheLevelOfDetailFollowsTheDistanceAndItsFactor) {
    ASSERT_TRUE(escena.cargar(escenaDeListas(), false, {}));
    ListaLod* l = lista("cushion_gfx");
    int indice = 0;
    for (; escena.listas()[static_cast<std::size_t>(indice)].get() != l; ++indice) {}
    const struct {
        double distancia;
        float factor;
        const char* esperado;
    } casos[] = {{1, 1, "b"}, {5, 1, "c"}, {20, 1, "d"}, {31, 1, nullptr}, {5, 3, "b"}, {50, 2, "d"}};
    for (const auto& c : casos) {
        const Vector3d punto(c.distancia, 0, 0);
        factorDistanciaLod() = c.factor;
        Objeto3d* o = escena.seleccionarLod(indice, &punto);
        EXPECT_EQ(o ? o->nombre : std::string("-"), std::string(c.esperado ? c.esperado : "-"))
            << c.distancia << " x " << c.factor;
    }
    // Without a point, each entry's own world centre: (1, 1, 0), within 2 of the camera.
    factorDistanciaLod() = 1.0f;
    EXPECT_EQ(escena.seleccionarLod(indice, nullptr)->nombre, "b");
    posicionCamaraLod() = {1, 1, 40};
    EXPECT_EQ(escena.seleccionarLod(indice, nullptr), nullptr);
}

TEST_F(EscenaDibujo, DrawingAListDrawsEveryEntryWithinItsDistance) {
    ASSERT_TRUE(escena.cargar(escenaDeListas(), false, {}));
    const ListaLod* l = lista("cushion_gfx");
    // Centres at (1, 1, 0); the point 8 away: b (2) is not drawn, c (10) and d (30) are.
    escena.dibujarListaLod(l->entradas, {1, 9, 0}, nullptr);
    EXPECT_FALSE(l->entradas[0].objeto->buffersCreados());
    EXPECT_TRUE(l->entradas[1].objeto->buffersCreados());
    EXPECT_TRUE(l->entradas[2].objeto->buffersCreados());
}

TEST_F(EscenaDibujo, CullingHidesSpheresBeyondAPlane) {
    ASSERT_TRUE(escena.cargar(escenaDeListas(), false, {}));
    const float r = escena.objetos()[0]->esferaEnvolvente().radio;
    PlanosFrustum planos;
    planos.fill({0, 0, 0, 1000});
    planos[4] = {0, 0, 1, -r};  // the centres lie at z = 0
    escena.recortarFrustum(planos);
    for (const auto& o : escena.objetos()) EXPECT_FALSE(o->visible);
    planos[4][3] = -r + 0.001f;
    escena.recortarFrustum(planos);
    for (const auto& o : escena.objetos()) EXPECT_TRUE(o->visible);
}

TEST_F(EscenaDibujo, TransparentObjectsOnlyInTheTransparentPass) {
    ModeloEscena modelo;
    GmtMaterial t = materialModelo("t", 0);
    t.opacidad = 0.5f;
    t.transparente = true;
    GmtMaterial medio = materialModelo("medio", 1);
    medio.opacidad = 0.5f;
    modelo.materiales = {t, medio};
    modelo.mallas = {triangulo("t", {0}), triangulo("medio", {1})};
    ASSERT_TRUE(escena.cargar(escribirEscena(modelo, "<object name='t' defaultMesh='t'/><object name='m' defaultMesh='medio'/>"),
                              false, {}));
    escena.dibujar(nullptr, nullptr, false, true);  // opaque pass
    EXPECT_FALSE(escena.buscarObjeto("t")->buffersCreados());
    EXPECT_TRUE(escena.buscarObjeto("medio")->buffersCreados());
    escena.dibujar(nullptr, nullptr, true, false);  // transparent pass
    EXPECT_TRUE(escena.buscarObjeto("t")->buffersCreados());
}

TEST_F(EscenaDibujo, EqualMaterialsAreBoundOnceCubeMapsForEach) {
    ModeloEscena modelo;
    modelo.materiales = {materialModelo("m", 0)};
    modelo.mallas = {triangulo("a", {0}), triangulo("b", {0})};
    ASSERT_TRUE(escena.cargar(escribirEscena(modelo, "<object name='a' defaultMesh='a'/><object name='b' defaultMesh='b'/>"),
                              false, {}));
    GLuint cubo = 0;
    glGenTextures(1, &cubo);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubo);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    auto etapa = std::make_shared<TextureStage>(3, TextureStage::kReflection, 1, "cubo", static_cast<int>(cubo), 1.0f);
    for (const char* n : {"a", "b"}) escena.buscarObjeto(n)->material.addTextureStage(etapa);
    ASSERT_EQ(escena.buscarObjeto("a")->material.getIdentity(), escena.buscarObjeto("b")->material.getIdentity());
    {
        const ContadorGl contador;
        escena.dibujar(nullptr, nullptr, false, false);
        EXPECT_EQ(ContadorGl::usos, 1);
        // Once inside the one bind, once for each object.
        EXPECT_EQ(ContadorGl::activaciones, 3);
    }
    for (const char* n : {"a", "b"}) escena.buscarObjeto(n)->material.removeTextureStage(3);
}

TEST_F(EscenaDibujo, ReflectionGroupsAreFoundByIdAndTheirCubesStartBlack) {
    ModeloEscena modelo;
    modelo.mallas = {triangulo("a")};
    ASSERT_TRUE(escena.cargar(escribirEscena(modelo, "<reflectionGroup id='5' cubeMapSize='4' mesh='a'/>"
                                                     "<reflectionGroup id='7' cubeMapSize='4' mesh='a'/>"),
                              false, {}));
    const auto error = [this](int id) {
        try {
            escena.getReflectionGroup(id);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(error(0), "Reflection group id out of bounds");
    EXPECT_EQ(error(2), "Reflection group id '2' not found");
    EXPECT_EQ(escena.getReflectionGroup(5).id, 5);
    EXPECT_EQ(escena.getReflectionGroup(7).id, 7);

    const GrupoReflejo& g = escena.getReflectionGroup(7);
    glBindTexture(GL_TEXTURE_CUBE_MAP, static_cast<GLuint>(g.cubeMap));
    for (int cara = 0; cara < 6; ++cara) {
        const GLenum objetivo = GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(cara);
        GLint formato = 0;
        glGetTexLevelParameteriv(objetivo, 0, GL_TEXTURE_INTERNAL_FORMAT, &formato);
        EXPECT_EQ(formato, GL_RGB16F);
        std::vector<float> texeles(4 * 4 * 3, -1.0f);
        glGetTexImage(objetivo, 0, GL_RGB, GL_FLOAT, texeles.data());
        for (float v : texeles) EXPECT_EQ(v, 0.0f);
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

TEST_F(EscenaDibujo, ACubeThatCannotBeMadeFailsTheLoad) {
    ModeloEscena modelo;
    modelo.mallas = {triangulo("a")};
    EXPECT_EQ(errorAlCargar(escribirEscena(modelo, "<reflectionGroup id='1' cubeMapSize='-5' mesh='a'/>")),
              "Error creating cube map in reflection group");
    escena.liberar();
    EXPECT_TRUE(escena.gruposReflejo().empty());
}

TEST_F(EscenaDibujo, ReleaseLeavesNothingBehindAndTheSceneLoadsAgain) {
    escribirPng(dir.path() / "tex.png", 1, 0, 0);
    ModeloEscena modelo;
    GmtMaterial m = materialModelo("m", 0);
    m.mapas = {mapaModelo("tex.png")};
    GmtMaterial espejo = materialModelo("espejo", 1);
    espejo.mapas = {mapaModelo("", GmtMapa::kReflejo, 16)};
    modelo.materiales = {m, espejo};
    modelo.mallas = {triangulo("a", {0}), triangulo("b", {0}), triangulo("c", {1}), triangulo("shadowCaster_x", {0})};
    const std::string ruta = escribirEscena(
        modelo, "<reflectionGroup id='1' cubeMapSize='8' mesh='a'/><object name='a' defaultMesh='a'/>"
                "<object name='b' defaultMesh='b'/><object name='c' defaultMesh='c' reflectionGroup='1'/>"
                "<object name='s' defaultMesh='shadowCaster_x'/><object name='n' defaultMesh='a'/>",
        "m");
    // The shadow caster is made by the object naming it; its lookup by name then fails.
    EXPECT_EQ(errorAlCargar(ruta), "No defaultMesh found for object s in " + ruta);
    escena.liberar();
    const std::string buena = escribirEscena(
        modelo, "<reflectionGroup id='1' cubeMapSize='8' mesh='a'/><object name='a' defaultMesh='a'/>"
                "<object name='b' defaultMesh='b'/><object name='c' defaultMesh='c' reflectionGroup='1'/>",
        "m2");
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_TRUE(escena.cargar(buena, false, {}));
        escena.dibujar(nullptr, nullptr, false, false);
        escena.crearObjeto(modelo, "shadowCaster_x");
        escena.dibujarSombras(nullptr);
        escena.dibujarGeometria(0, 0);
        std::vector<int> programas, buffers;
        for (const auto& o : escena.objetos()) {
            programas.push_back(o->material.program.getId());
            buffers.push_back(o->buffersCoordenadas().empty() ? -1 : o->buffersCoordenadas()[0]);
        }
        const int cubo = escena.gruposReflejo()[0].cubeMap;
        EXPECT_EQ(escena.buscarObjeto("c")->material.getTextureStages()[0]->textureName, cubo);
        EXPECT_FALSE(textureCacheEntries().empty());
        EXPECT_EQ(escena.sombras().size(), 1u);

        escena.liberar();
        EXPECT_EQ(escena.numListasLod(), 0);
        EXPECT_TRUE(escena.objetos().empty());
        EXPECT_TRUE(escena.sombras().empty());
        EXPECT_TRUE(escena.cacheMateriales().empty());
        EXPECT_TRUE(escena.gruposReflejo().empty());
        EXPECT_EQ(escena.numSuperficies(), 0u);
        EXPECT_TRUE(textureCacheEntries().empty());
        EXPECT_FALSE(glIsTexture(static_cast<GLuint>(cubo)));
        for (int p : programas) EXPECT_FALSE(glIsProgram(static_cast<GLuint>(p)));
        for (int b : buffers) {
            if (b != -1) EXPECT_FALSE(glIsBuffer(static_cast<GLuint>(b)));
        }
    }
}

}  // namespace

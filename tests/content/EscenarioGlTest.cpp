// The venue's scene during a match, under Mesa: the lights the profile keeps, the crowd positions,
// the material overrides while the scene loads, the LED screens (links, uniforms read back, turn
// changes and their animations, texture look-up), and the shipped venue configured for the
// shipped table, drawn and released with nothing left over.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <filesystem>
#include <sstream>

#include "EscenarioPrueba.h"
#include "content/Escenario.h"
#include "foundation/EventoTurno.h"
#include "scene/Luz.h"
#include "scene/ShaderGlobals.h"
#include "scene/TextureStage.h"
#include "scene/Texturas.h"
#include "scenegfx/Escena.h"
#include "scenegfx/Objeto3d.h"
#include "support/ContenidoMesa.h"
#include "support/GlTestContext.h"

namespace {

namespace fs = std::filesystem;
using namespace cuevora::test;

// ---- a small model in the text export format --------------------------------------------------

std::string materialAse(int i, const std::string& nombre, const std::string& shader, const std::string& mapa) {
    std::ostringstream o;
    o << "*MATERIAL " << i << " {\n*MATERIAL_NAME \"" << nombre << "\"\n";
    if (!shader.empty()) o << "*MATERIAL_PROP_SHADER \"" << shader << "\"\n";
    o << "*MATERIAL_DIFFUSE 1 1 1\n*MATERIAL_TRANSPARENCY 0\n";
    if (!mapa.empty()) o << "*MAP_DIFFUSE {\n*MAP_AMOUNT 1\n*BITMAP \"" << mapa << "\"\n}\n";
    o << "}\n";
    return o.str();
}

// A 1 m square in the plane z = 0 with its corner at (x, 0).
std::string mallaAse(const std::string& nombre, int material, float x) {
    std::ostringstream o;
    o << "*GEOMOBJECT {\n*NODE_NAME \"" << nombre << "\"\n*NODE_TM {\n*NODE_NAME \"" << nombre
      << "\"\n*TM_ROW0 1 0 0\n*TM_ROW1 0 1 0\n*TM_ROW2 0 0 1\n*TM_ROW3 0 0 0\n*TM_POS 0 0 0\n}\n"
      << "*MESH {\n*MESH_NUMVERTEX 4\n*MESH_NUMFACES 2\n*MESH_VERTEX_LIST {\n";
    const float v[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) o << "*MESH_VERTEX " << i << " " << x + v[i][0] << " " << v[i][1] << " 0\n";
    o << "}\n*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0\n"
      << "*MESH_FACE 1: A: 0 B: 2 C: 3 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0\n}\n"
      << "*MESH_NUMTVERTEX 4\n*MESH_TVERTLIST {\n";
    for (int i = 0; i < 4; ++i) o << "*MESH_TVERT " << i << " " << v[i][0] << " " << v[i][1] << " 0\n";
    o << "}\n*MESH_NUMTVFACES 2\n*MESH_TFACELIST {\n*MESH_TFACE 0 0 1 2\n*MESH_TFACE 1 0 2 3\n}\n"
      << "*MESH_NORMALS {\n";
    for (int f = 0; f < 2; ++f) {
        o << "*MESH_FACENORMAL " << f << " 0 0 1\n";
        for (int k : {0, f + 1, f + 2}) o << "*MESH_VERTEXNORMAL " << k << " 0 0 1\n";
    }
    o << "}\n}\n*MATERIAL_REF " << material << "\n}\n";
    return o.str();
}

// A target spot 2 m above (x, 0.5) pointing down.
std::string luzAse(const std::string& nombre, float x) {
    std::ostringstream o;
    o << "*LIGHTOBJECT {\n*NODE_NAME \"" << nombre << "\"\n*LIGHT_TYPE Target\n"
      << "*NODE_TM {\n*NODE_NAME \"" << nombre << "\"\n*TM_ROW0 1 0 0\n*TM_ROW1 0 1 0\n*TM_ROW2 0 0 1\n*TM_ROW3 " << x
      << " 0.5 2\n*TM_POS " << x << " 0.5 2\n}\n"
      << "*NODE_TM {\n*NODE_NAME \"" << nombre << ".Target\"\n*TM_POS " << x << " 0.5 0\n}\n"
      << "*LIGHT_SHADOWS Off\n*LIGHT_USELIGHT 1\n*LIGHT_SETTINGS {\n*LIGHT_COLOR 1 1 1\n*LIGHT_INTENS 1\n"
      << "*LIGHT_HOTSPOT 60\n*LIGHT_FALLOFF 90\n}\n}\n";
    return o.str();
}

class EscenarioGl : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        trabajo = std::make_unique<WorkFolderScope>(contentDir() / "bin");
        instalarEscenasGraficas();
        setShaderLights({});
    }
    void TearDown() override {
        glUseProgram(0);
        setShaderLights({});
        instalarFabricaEscenas({});
        trabajo.reset();
        GlTest::TearDown();
    }

    // The test venue: the model above, the LED screens and the profile `perfil` (a "gfx").
    std::unique_ptr<Escenario> salaDePrueba(const std::string& perfil) {
        fs::copy_file(contentDir() / "data" / "locations" / "harbour_club" / "harbour_wall.png", dir.path() / "pared.png",
                      fs::copy_options::overwrite_existing);
        // Each screen has a material of its own: objects of one material share its program.
        std::string modelo = "*3DSMAX_ASCIIEXPORT 200\n*MATERIAL_LIST {\n*MATERIAL_COUNT 3\n" +
                             materialAse(0, "pantalla", "ledScreen.shd", "pared.png") +
                             materialAse(1, "pared", "", "pared.png") + materialAse(2, "panel", "ledScreen.shd", "") +
                             "}\n";
        const char* mallas[][2] = {{"pantalla", "0"}, {"panel", "2"},       {"pared", "1"},
                                   {"crowd_pos12", "1"}, {"CROWD_POS", "1"}, {"CROWDPOS", "1"}};
        std::string objetos;
        float x = 0;
        for (const auto& m : mallas) {
            modelo += mallaAse(m[0], std::stoi(m[1]), x);
            objetos += std::string("<object name='") + m[0] + "' defaultMesh='" + m[0] + "'/>";
            x += 2;
        }
        modelo += luzAse("A", 0) + luzAse("B", 2) + luzAse("C", 4);
        dir.write("sala.ase", modelo);
        dir.write("sala.xml", "<scene><searchGfxFile>sala</searchGfxFile>" + objetos + "</scene>");
        const std::string giro = R"({"duration": 1000, "trigger": {"event": "TURN_CHANGE"}})";
        const std::string archivo = textoSala(R"("gfx_file": "sala.xml", "gfxProfiles": [{"gfx": )" + perfil + R"(}],
            "led_screens": [
              {"name": "pantalla", "size": [2, 1], "bgColor": [0.1, 0.2, 0.3], "animations": [)" + giro + R"(],
               "shader_params": [{"name": "colorp1", "type": "vec3", "value": [1, 0, 0]},
                                 {"name": "colorp2", "type": "vec3", "value": [0, 0, 1]},
                                 {"name": "brightness", "type": "float", "value": 0.5}]},
              {"name": "pantalla", "size": [3, 4], "shader_params": [{"name": "brightness", "type": "float", "value": 0.75}]},
              {"name": "panel", "animations": [{"duration": 0, "trigger": {"event": "TURN_CHANGE"}},
                                               {"trigger": {"event": "OTHER"}}],
               "shader_params": [{"name": "colorp1", "type": "vec3", "value": [0, 1, 0]}]},
              {"name": "fantasma", "animations": [{"duration": 500, "trigger": {"event": "TURN_CHANGE"}}]}])");
        return std::make_unique<Escenario>(dir.write("sala.esc", archivo).wstring());
    }

    static Escena& escenaDe(const Escenario& e) { return *dynamic_cast<Escena*>(e.getEscena()); }
    static Objeto3d* objeto(const Escenario& e, const std::string& nombre) { return escenaDe(e).buscarObjeto(nombre); }

    // A uniform of the object's program read back.
    static std::vector<float> uniforme(const Objeto3d* o, const char* nombre, int n) {
        const auto programa = static_cast<GLuint>(o->material.program.getId());
        const GLint lugar = glGetUniformLocation(programa, nombre);
        if (lugar < 0) return {};
        std::vector<float> v(16, 0.0f);
        glGetUniformfv(programa, lugar, v.data());
        v.resize(static_cast<std::size_t>(n));
        return v;
    }
    static int uniformeEntero(const Objeto3d* o, const char* nombre) {
        const auto programa = static_cast<GLuint>(o->material.program.getId());
        GLint v = -1;
        glGetUniformiv(programa, glGetUniformLocation(programa, nombre), &v);
        return v;
    }
    static EventoTurno cambioTurno(std::uint16_t turno) {
        EventoTurno e(20, 0);
        e.escribir<std::uint16_t>(16, turno);
        return e;
    }

    std::unique_ptr<WorkFolderScope> trabajo;
    TempDir dir;
    SonidosGrabados sonidos;
    ConstantesGuardadas constantes;
};

// GL objects alive now, by kind: programs, textures, buffers.
std::array<int, 3> objetosGl() {
    std::array<int, 3> n{0, 0, 0};
    for (GLuint i = 1; i < 4096; ++i) {
        n[0] += glIsProgram(i) ? 1 : 0;
        n[1] += glIsTexture(i) ? 1 : 0;
        n[2] += glIsBuffer(i) ? 1 : 0;
    }
    return n;
}

}  // namespace

TEST_F(EscenarioGl, TheProfileKeepsItsLightsAndTheCrowdSitsOnItsPositions) {
    auto e = salaDePrueba(R"({"lights": ["C", "A"], "materials": {"pared": {"fresnelBase": 0.7, "fresnelExp": 3}}})");
    ASSERT_TRUE(e->configurar(true, {}));
    std::vector<std::string> nombres;
    for (const auto& l : escenaDe(*e).luces()) nombres.push_back(l->nombre);
    EXPECT_EQ(nombres, (std::vector<std::string>{"A", "C"}));  // B left the scene; the scene's order stays
    ASSERT_EQ(shaderLights().size(), 2u);
    EXPECT_EQ(shaderLights()[1]->nombre, "C");

    ASSERT_EQ(e->getPublico()->posiciones().size(), 2u);  // "crowd_pos12" and "CROWD_POS", not "CROWDPOS"
    EXPECT_NEAR(e->getPublico()->posiciones()[0].x, 6.5, 1e-6);
    EXPECT_NEAR(e->getPublico()->posiciones()[0].y, 0.5, 1e-6);

    // The overrides reach the named material only, and only during the venue's own load.
    EXPECT_FLOAT_EQ(objeto(*e, "pared")->material.fresnel, 0.7f);
    EXPECT_FLOAT_EQ(objeto(*e, "pared")->material.fresnelPower, 3.0f);
    EXPECT_FLOAT_EQ(objeto(*e, "pantalla")->material.fresnel, 0.0f);
    Escena otra;
    otra.cargar((dir.path() / "sala.xml").string(), false, {});
    EXPECT_FLOAT_EQ(otra.buscarObjeto("pared")->material.fresnel, 0.0f);
    otra.liberar();

    EXPECT_TRUE(e->liberarGfx());
    EXPECT_FALSE(e->liberarGfx());
}

TEST_F(EscenarioGl, LedScreensAreLinkedGivenTheirUniformsAndAnimatedOnTurnChanges) {
    auto e = salaDePrueba(R"({"lights": []})");
    ASSERT_TRUE(e->configurar(true, {}));
    EXPECT_TRUE(escenaDe(*e).luces().empty());  // an empty list removes every light
    const Objeto3d* pantalla = objeto(*e, "pantalla");
    const Objeto3d* panel = objeto(*e, "panel");
    const auto& defs = e->getPantallasLed();
    ASSERT_EQ(defs.size(), 4u);
    EXPECT_EQ(defs[0].objeto, pantalla);  // two screens of one name are both linked
    EXPECT_EQ(defs[1].objeto, pantalla);
    EXPECT_EQ(defs[2].objeto, panel);
    EXPECT_EQ(defs[3].objeto, nullptr);
    // Both screens set their values on the object's program: the later one's stay.
    EXPECT_EQ(uniforme(pantalla, "ledScreenSize", 2), (std::vector<float>{3, 4}));
    EXPECT_EQ(uniforme(pantalla, "ledBgColor", 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(uniforme(pantalla, "brightness", 1), (std::vector<float>{0.75f}));
    EXPECT_EQ(uniforme(panel, "ledScreenSize", 2), (std::vector<float>{0, 0}));
    EXPECT_EQ(e->numManejadoresTurno(), 3u);  // "OTHER" starts nothing

    // The texture stages of the linked screens' objects, by name.
    ASSERT_TRUE(e->buscarTexturaPantalla("PLAYERS_TEX"));
    EXPECT_EQ(e->buscarTexturaPantalla("PLAYERS_TEX"), pantalla->material.getTextureStages()[0]);
    EXPECT_FALSE(e->buscarTexturaPantalla("SCOREBOARD_TEX"));

    // The same player goes on: nothing starts.
    e->procesarEvento(cambioTurno(0x0101));
    EXPECT_TRUE(e->getAnimacionesLed().empty());
    // Player 0 takes the turn: colours as given, current player 0.
    e->procesarEvento(cambioTurno(0x0100));
    ASSERT_EQ(e->getAnimacionesLed().size(), 3u);
    e->avanzarAnimacionesLed(10000);
    EXPECT_EQ(uniformeEntero(pantalla, "currentPlayer"), 0);
    EXPECT_EQ(uniforme(pantalla, "colorp1", 3), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(uniforme(pantalla, "colorp2", 3), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(uniforme(pantalla, "time", 1), (std::vector<float>{0}));
    EXPECT_EQ(uniforme(panel, "colorp2", 3), (std::vector<float>{0, 0, 0}));  // no "colorp2": black
    EXPECT_EQ(e->getAnimacionesLed().size(), 2u);  // the panel's, of duration 0, ran one frame

    e->avanzarAnimacionesLed(10070);
    EXPECT_FLOAT_EQ(uniforme(pantalla, "time", 1)[0], 0.05f);
    // Player 1 takes the turn while the first animation runs: both run side by side.
    e->procesarEvento(cambioTurno(0x0001));
    e->avanzarAnimacionesLed(10080);
    EXPECT_EQ(uniformeEntero(pantalla, "currentPlayer"), 1);
    EXPECT_EQ(uniforme(pantalla, "colorp1", 3), (std::vector<float>{0, 0, 1}));  // swapped
    EXPECT_EQ(uniforme(panel, "colorp2", 3), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(e->getAnimacionesLed().size(), 4u);
    e->avanzarAnimacionesLed(11000);  // the first screen animation and the unlinked one end
    EXPECT_EQ(e->getAnimacionesLed().size(), 1u);
    EXPECT_FLOAT_EQ(uniforme(pantalla, "time", 1)[0], 0.9f);  // 920 ms in steps of 50
    e->avanzarAnimacionesLed(11080);
    EXPECT_TRUE(e->getAnimacionesLed().empty());

    e->procesarEvento(cambioTurno(0x0100));
    EXPECT_TRUE(e->liberarGfx());
    EXPECT_EQ(e->numManejadoresTurno(), 0u);
    EXPECT_TRUE(e->getAnimacionesLed().empty());
    for (const LedScreenDef& d : e->getPantallasLed()) EXPECT_EQ(d.objeto, nullptr);
}

TEST_F(EscenarioGl, TheShippedVenueConfiguresForTheShippedTableDrawsAndLeavesNothing) {
    ContenidoMesa& c = contenidoPool();  // its surfaces' sounds stay with the table
    const long sonidosAntes = sonidos.vivos();
    const std::array<int, 3> antes = objetosGl();
    {
        Escenario e(L"..\\data\\locations\\harbour_club\\harbour_club.esc");
        const ElementoJuego reglas("9 Ball", {"pool"});
        e.configurarParaMesa(c.mesa, reglas);
        ASSERT_TRUE(e.configurar(true, {}));
        EXPECT_EQ(e.getListaLuces(), (std::vector<std::string>{"lamp_centre", "lamp_baulk", "lamp_top"}));
        EXPECT_EQ(escenaDe(e).luces().size(), 3u);  // "bar_light" left
        EXPECT_EQ(e.getPublico()->posiciones().size(), 4u);
        EXPECT_NE(e.getPantallasLed()[0].objeto, nullptr);
        EXPECT_TRUE(e.buscarTexturaPantalla("PLAYERS_TEX"));
        EXPECT_EQ(e.getPublico()->toses().size(), 3u) << ::testing::PrintToString(sonidos.cargas);
        EXPECT_EQ(sonidos.nombre(e.getSonidoTiempo("first")), "amb:first.wav");

        gl->bindTarget();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        e.pintar(nullptr);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_TRUE(e.liberarGfx());
        EXPECT_TRUE(e.getSonidosAmbiente().empty());
        EXPECT_FALSE(e.getPublico());
    }
    EXPECT_EQ(sonidos.vivos(), sonidosAntes);
    glUseProgram(0);
    setShaderLights({});
    EXPECT_EQ(objetosGl(), antes);
    EXPECT_TRUE(textureCacheEntries().empty());
}

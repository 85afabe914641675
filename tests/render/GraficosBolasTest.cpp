// The ball graphics' parameters: the set's "gfxParams" over the defaults, the per-ball
// overrides keyed by an index or a range, the cue ball's from its cue-ball set, keys that do
// not read left out; the colour the neighbours see; each ball's texture with its fallback and
// errors; and the six material uniforms a ball's program receives, read back from a program
// under Mesa's llvmpipe.
#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "render/BilliardsBallsetGfx.h"
#include "scene/ShaderGlobals.h"

#include "ArbolShaders.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace cuevora::test;

namespace {

/// A set of `n` balls numbered by index with `documento` as its element document.
RackBolas juegoCon(std::size_t n, const std::string& documento) {
    RackBolas juego;
    juego.balls.assign(n, Bola(0.028575));
    for (std::size_t i = 0; i < n; ++i) juego.balls[i].number = static_cast<std::int32_t>(i);
    // A document that does not load marks the test as failed but the set is still returned: ASSERT
    // cannot be used in a function that returns a value.
    EXPECT_TRUE(juego.properties.loadFromText(documento, L""));
    return juego;
}

/// The message of the std::runtime_error `f` throws; empty when it throws none.
std::string error(const std::function<void()>& f) {
    // Only std::runtime_error is turned into text. Another exception type passes through and fails
    // the calling test.
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

// The tables below fill this by position, so reordering the members would silently change what
// each expected number means.
struct Esperado {
    float reflBase, reflFresnelMult, reflFresnelPow, translucency, clothIrradiationFactorBall, ambientFactor;
};

// Uses EXPECT throughout so that one wrong value does not hide the others; `que` names the ball in
// the failure message.
void esperar(const ParametrosGfxBola& p, const Esperado& e, const std::string& que) {
    EXPECT_FLOAT_EQ(p.reflBase, e.reflBase) << que;
    EXPECT_FLOAT_EQ(p.reflFresnelMult, e.reflFresnelMult) << que;
    EXPECT_FLOAT_EQ(p.reflFresnelPow, e.reflFresnelPow) << que;
    EXPECT_FLOAT_EQ(p.translucency, e.translucency) << que;
    EXPECT_FLOAT_EQ(p.clothIrradiationFactorBall, e.clothIrradiationFactorBall) << que;
    EXPECT_FLOAT_EQ(p.ambientFactor, e.ambientFactor) << que;
}

// Ball 2 has an entry of its own but no "gfxParams" in it, so it must end with the same defaults
// as the balls that have no entry.
TEST(ParametrosGraficosBolas, ASetWithoutParametersGivesEveryBallTheDefaults) {
    const RackBolas juego = juegoCon(4, R"({"balls": {"2": {"hash": "abc"}}})");
    const auto parametros = leerParametrosGfx(juego);
    ASSERT_EQ(parametros.size(), 4u);
    for (std::size_t i = 0; i < parametros.size(); ++i) {
        esperar(parametros[i], {0.045f, 0.6f, 3.13f, 0.0f, 1.0f, 1.0f}, "ball " + std::to_string(i));
        EXPECT_TRUE(parametros[i].irradiation.empty());
    }
}

// Values are layered: the defaults, then the set's "gfxParams", then the ball's entry, each
// replacing only the values it names. Ball 3 thus keeps base 0.08 from the set, takes fresnelPower
// 2 from its own entry and has translucency 0 from the defaults.
TEST(ParametrosGraficosBolas, RangesAndSingleBallsOverrideTheSetAndTheCueBallReadsItsOwnSet) {
    // The keys "x", "4-", "-5" and "2.5" cannot be read as an index or a range. They carry an
    // ambientFactor of 9, found nowhere else, so that a key read loosely as ball 2 or 4 would show
    // in the table below.
    RackBolas juego = juegoCon(16, R"({
        "gfxParams": {"reflection": {"base": 0.08, "fresnelIntensity": 0.5}, "irradiation": [255, 51, 0],
                      "clothIrradiationFactorBall": 0.9},
        "balls": {
            "9-15": {"gfxParams": {"translucency": 0.25}},
            "3": {"gfxParams": {"reflection": {"fresnelPower": 2}, "irradiation": [0, 0, 255]}},
            "14-20": {"hash": "beyond the set"},
            "x": {"gfxParams": {"ambientFactor": 9}},
            "4-": {"gfxParams": {"ambientFactor": 9}},
            "-5": {"gfxParams": {"ambientFactor": 9}},
            "2.5": {"gfxParams": {"ambientFactor": 9}},
            "0": {"gfxParams": {"ambientFactor": 0.3}}
        }})");
    // The set's own cue ball reads the set's document; another cue-ball set its own.
    EXPECT_FLOAT_EQ(leerParametrosGfx(juego)[0].ambientFactor, 0.3f);
    // With this set in use, ball 0 must read 0.7 from here and not the 0.3 in the rack's document,
    // while the rack's general "gfxParams" still apply to it.
    CueBall otra;
    ASSERT_TRUE(otra.properties.loadFromText(R"({"balls": {"0": {"gfxParams": {"ambientFactor": 0.7}}}})", L""));
    juego.setCueBallEnUso(&otra);
    const auto parametros = leerParametrosGfx(juego);
    ASSERT_EQ(parametros.size(), 16u);
    // 0.08, 0.5 and 0.9 come from the set's document; 3.13, 0 and 1 are the defaults it does not
    // name.
    const Esperado delJuego{0.08f, 0.5f, 3.13f, 0.0f, 0.9f, 1.0f};
    struct Caso {
        std::size_t bola;
        Esperado esperado;
    };
    const Caso casos[] = {
        {0, {0.08f, 0.5f, 3.13f, 0.0f, 0.9f, 0.7f}},   // the cue ball, from its cue-ball set
        {1, delJuego},
        {2, delJuego},
        {3, {0.08f, 0.5f, 2.0f, 0.0f, 0.9f, 1.0f}},    // keyed "3"
        {4, delJuego},
        {8, delJuego},
        {9, {0.08f, 0.5f, 3.13f, 0.25f, 0.9f, 1.0f}},  // "9-15", both ends included
        {13, {0.08f, 0.5f, 3.13f, 0.25f, 0.9f, 1.0f}},
        // "14-20" comes later and names no parameters: the set's values again.
        {14, delJuego},
        {15, delJuego},
    };
    for (const Caso& c : casos) esperar(parametros[c.bola], c.esperado, "ball " + std::to_string(c.bola));
    // Colours are written from 0 to 255 and stored from 0 to 1: 51 / 255 gives 0.2. Ball 3's list
    // replaces the set's whole, with no mixing by component.
    EXPECT_EQ(parametros[1].irradiation, (std::vector<float>{1.0f, 0.2f, 0.0f}));
    EXPECT_EQ(parametros[3].irradiation, (std::vector<float>{0.0f, 0.0f, 1.0f}));

    // The graphics take each ball's parameters, and the neighbours see the irradiation colour.
    juego.setCueBallEnUso(nullptr);
    const BilliardsBallsetGfx graficos(juego);
    ASSERT_EQ(graficos.graficos().size(), 16u);
    // Ball 9 checks that the range's translucency of 0.25 reaches the graphic as well as the list
    // of parameters.
    esperar(graficos.graficos()[9]->params, {0.08f, 0.5f, 3.13f, 0.25f, 0.9f, 1.0f}, "graphic of ball 9");
    EXPECT_EQ(graficos.graficos()[3]->color, (std::vector<float>{0.0f, 0.0f, 1.0f}));
}

// Without irradiation the colour is the first of the ball's own list, copied with its alpha, so it
// has four components where an irradiation colour has three. Ball 0 has neither source and its
// colour stays empty, which users of `color` have to allow for.
TEST(ParametrosGraficosBolas, ABallWithoutIrradiationKeepsItsFirstColourForTheNeighbours) {
    RackBolas juego = juegoCon(2, "{}");
    juego.colours[1] = {{0.5f, 0.25f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    const BilliardsBallsetGfx graficos(juego);
    EXPECT_EQ(graficos.graficos()[1]->color, (std::vector<float>{0.5f, 0.25f, 0.0f, 1.0f}));
    EXPECT_TRUE(graficos.graficos()[0]->color.empty());
}

TEST(TexturasBolas, AnObjectBallWithoutItsTextureTakesTheNearestLowerOneAndTheCueBallItsSets) {
    TempDir carpeta;
    // The files hold a word instead of an image because only their presence and paths matter here.
    for (const char* nombre : {"1.png", "3.png", "9.png"}) carpeta.write(nombre, "picture");
    RackBolas juego = juegoCon(6, R"({"balls": {"1": {"hash": "d1"}, "3": {"hash": "d3"}}})");
    juego.gfxFolder = carpeta.path().string();
    // This file is not written to the folder, yet its path is expected back for ball 0: the cue
    // ball's path is passed on without looking for the file.
    juego.ownCueBall.texturePath = (carpeta.path() / "own.png").string();
    juego.ownCueBall.textureDigest = "d0";
    // The expected paths join folder and file with a backslash, and the comparison is of plain
    // text, so a change of separator breaks it.
    const std::string raiz = juego.gfxFolder + "\\";
    struct Caso {
        std::size_t bola;
        TexturaBola esperada;
    };
    // An object ball looks for its own number and then downwards: ball 5 tries 5, 4 and 3 and
    // stops at 3.png, and 9.png is of no use to it. The digest belongs to the picture found, so
    // ball 2 gets "d1" along with 1.png.
    const Caso casos[] = {
        {0, {juego.ownCueBall.texturePath, "d0"}},
        {1, {raiz + "1.png", "d1"}},
        {2, {raiz + "1.png", "d1"}},
        {3, {raiz + "3.png", "d3"}},
        {5, {raiz + "3.png", "d3"}},
    };
    for (const Caso& c : casos) {
        const TexturaBola t = texturaDeBola(juego, c.bola);
        EXPECT_EQ(t.ruta, c.esperada.ruta) << "ball " << c.bola;
        EXPECT_EQ(t.digest, c.esperada.digest) << "ball " << c.bola;
    }

    // Another cue-ball set without a texture, and object balls with none at or below them.
    CueBall sinTextura;
    juego.setCueBallEnUso(&sinTextura);
    // The cue ball takes no part in the search by number, and the rack's own cue-ball texture does
    // not stand in for the one in use, so this is an error with its own message.
    EXPECT_EQ(error([&] { texturaDeBola(juego, 0); }), "Error loading ball texture of ball 0");
    juego.setCueBallEnUso(nullptr);
    TempDir otra;
    // Only a higher number exists for ball 1, so its search fails, while ball 4 below still finds
    // 2.png by going down through 3.
    otra.write("2.png", "picture");
    juego.gfxFolder = otra.path().string();
    EXPECT_EQ(error([&] { texturaDeBola(juego, 1); }), "Texture for ball number 1 not found");
    // Building the graphics of the whole set lets the same error out, so one object ball without a
    // texture stops the set from being made.
    EXPECT_EQ(error([&] { BilliardsBallsetGfx{juego}; }), "Texture for ball number 1 not found");
    EXPECT_EQ(texturaDeBola(juego, 4).ruta, juego.gfxFolder + "\\2.png");

    // A set without a texture folder draws its balls untextured.
    const RackBolas sinCarpeta = juegoCon(3, "{}");
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(texturaDeBola(sinCarpeta, i).ruta.empty());
}

// A small window is enough, as these tests read back uniforms and bindings and not pixels.
class UniformesBola : public GlTest {
protected:
    std::array<int, 2> windowSize() const override { return {16, 16}; }
};

// Returns the shader name even when compiling fails, with the failure recorded. The caller owns
// the shader and deletes it.
GLuint compilar(GLenum tipo, const char* fuente) {
    const GLuint s = glCreateShader(tipo);
    glShaderSource(s, 1, &fuente, nullptr);
    glCompileShader(s);
    GLint bien = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &bien);
    EXPECT_EQ(bien, GL_TRUE);
    return s;
}

TEST_F(UniformesBola, TheMaterialUniformsComeFromTheBallsParameters) {
    // A program that uses all six, so none is optimised away.
    const GLuint vs = compilar(GL_VERTEX_SHADER, "#version 120\nvoid main() { gl_Position = gl_Vertex; }\n");
    const GLuint fs = compilar(GL_FRAGMENT_SHADER,
                               "#version 120\nuniform float translucency, ambientFactor, clothIrradiationFactorBall,"
                               " reflBase, reflFresnelMult, reflFresnelPow;\nvoid main() { gl_FragColor = vec4("
                               "translucency + ambientFactor, clothIrradiationFactorBall + reflBase, reflFresnelMult,"
                               " reflFresnelPow); }\n");
    const GLuint programa = glCreateProgram();
    glAttachShader(programa, vs);
    glAttachShader(programa, fs);
    glLinkProgram(programa);
    GLint enlazado = 0;
    glGetProgramiv(programa, GL_LINK_STATUS, &enlazado);
    ASSERT_EQ(enlazado, GL_TRUE);

    Bola bola;
    BilliardsBallGfx grafico(&bola, {}, "");
    // The six values rise by 0.1 in the order of `nombres` below, so index 3, reflBase, must read
    // 0.4. As no two are equal, a pair of uniforms sent to each other's places would show.
    grafico.params.translucency = 0.1f;
    grafico.params.ambientFactor = 0.2f;
    grafico.params.clothIrradiationFactorBall = 0.3f;
    grafico.params.reflBase = 0.4f;
    grafico.params.reflFresnelMult = 0.5f;
    grafico.params.reflFresnelPow = 0.6f;
    // glUniform calls write to the program in use, so it has to be current before
    // setMaterialUniforms runs.
    glUseProgram(programa);
    grafico.setMaterialUniforms(static_cast<int>(programa));
    glUseProgram(0);

    const char* nombres[] = {"translucency", "ambientFactor", "clothIrradiationFactorBall",
                             "reflBase", "reflFresnelMult", "reflFresnelPow"};
    for (int i = 0; i < 6; ++i) {
        float v = -1.0f;
        glGetUniformfv(programa, glGetUniformLocation(programa, nombres[i]), &v);
        EXPECT_FLOAT_EQ(v, 0.1f * static_cast<float>(i + 1)) << nombres[i];
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteProgram(programa);
    glDeleteShader(vs);
    glDeleteShader(fs);
}

// Each texture unit has its own 2D binding, so the unit is selected before asking. Unit 0 is left
// active whatever was active before.
GLint enUnidad(int unidad) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unidad));
    GLint t = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &t);
    glActiveTexture(GL_TEXTURE0);
    return t;
}

TEST_F(UniformesBola, ADrawFeedsTheBallsProgramAndBindsOnlyTheReflectionTexturesThatAreSet) {
    // The ball's program, altered to use what a draw sends it.
    ArbolShaders arbol({}, {{"color.frag", R"(
uniform vec3 ballPos;
uniform float reflBase;
uniform sampler2D ballsDepthSample;
uniform sampler2D ballsPosSample;
void main() {
    gl_FragColor = vec4(ballPos, reflBase) + texture2D(ballsDepthSample, vec2(0.5)) + texture2D(ballsPosSample, vec2(0.5));
}
)"}});
    GLuint texturas[2] = {0, 0};
    glGenTextures(2, texturas);
    for (GLuint t : texturas) {
        // The first bind of a generated name is what creates the texture object. One zero texel is
        // enough, since the checks compare names and not contents.
        glBindTexture(GL_TEXTURE_2D, t);
        const float texel[4] = {0, 0, 0, 0};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, 1, 1, 0, GL_RGBA, GL_FLOAT, texel);
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    Bola bola;
    bola.position = {0.25, -0.5, 0.125};
    BilliardsBallGfx grafico(&bola, {}, "");
    grafico.params.reflBase = 0.75f;
    // Only the depth texture is set for the first draw; the position one is left alone so that
    // unit 9 can be seen to stay empty.
    grafico.reflectionDepthTexture = texturas[0];
    grafico.pintar(nullptr);
    // Read after the first draw and then captured by value in the two helpers below, so they keep
    // asking about this program.
    const auto id = static_cast<GLuint>(grafico.material.program.getId());
    ASSERT_GT(id, 0u);
    const auto vec3 = [id](const char* nombre) {
        std::array<float, 3> v{-1, -1, -1};
        glGetUniformfv(id, glGetUniformLocation(id, nombre), v.data());
        return v;
    };
    const auto entero = [id](const char* nombre) {
        GLint v = -1;
        glGetUniformiv(id, glGetUniformLocation(id, nombre), &v);
        return v;
    };
    // The coordinates are exact in binary, so the conversion from double to float loses nothing
    // and plain equality holds.
    EXPECT_EQ(vec3("ballPos"), (std::array<float, 3>{0.25f, -0.5f, 0.125f}));
    float reflBase = -1.0f;
    glGetUniformfv(id, glGetUniformLocation(id, "reflBase"), &reflBase);
    EXPECT_FLOAT_EQ(reflBase, 0.75f);
    // A sampler uniform holds the number of a texture unit, not a texture name: the uniform must
    // say 8, and unit 8 must hold the texture.
    EXPECT_EQ(entero("ballsDepthSample"), 8);
    EXPECT_EQ(enUnidad(8), static_cast<GLint>(texturas[0]));
    EXPECT_EQ(enUnidad(9), 0);  // the position texture is not set
    GLint activa = 0, enUso = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activa);
    glGetIntegerv(GL_CURRENT_PROGRAM, &enUso);
    EXPECT_EQ(activa, GL_TEXTURE0);
    EXPECT_EQ(enUso, 0);
    EXPECT_TRUE(grafico.uniformsSet);
    // GL answers -1 for a uniform that the program does not have, so 0 or more means that
    // "ballPos" was found.
    EXPECT_GE(grafico.ballPosLocation, 0);

    // Both textures set: the position one on unit 9. The ball moved: "ballPos" follows.
    grafico.reflectionPosTexture = texturas[1];
    // The graphic was built with the address of `bola`, so the next draw sees this change.
    // uniformsSet is already true by now, which shows that "ballPos" is sent again on later draws
    // and not just once.
    bola.position = {1.0, 0.0, 0.0};
    grafico.pintar(nullptr);
    EXPECT_EQ(entero("ballsPosSample"), 9);
    EXPECT_EQ(enUnidad(9), static_cast<GLint>(texturas[1]));
    EXPECT_EQ(vec3("ballPos"), (std::array<float, 3>{1.0f, 0.0f, 0.0f}));

    // While a program is forced the ball's own is left alone.
    setForcedShaderProgram(static_cast<int>(id));
    // The forced program is the ball's own, so a "ballPos" sent by this draw would show up as 2,
    // 2, 2. Reading the earlier 1, 0, 0 proves that nothing was sent.
    bola.position = {2.0, 2.0, 2.0};
    grafico.pintar(nullptr);
    // The forced program is global state: left set, it would also govern whatever is drawn after
    // this test.
    setForcedShaderProgram(-1);
    EXPECT_EQ(vec3("ballPos"), (std::array<float, 3>{1.0f, 0.0f, 0.0f}));

    grafico.descargarGfx();
    // Once the graphic is unloaded the flag must be down, so that a later draw does not take the
    // uniforms as already set.
    EXPECT_FALSE(grafico.uniformsSet);
    // The draws leave their textures bound on units 8 and 9, as the checks above show. Both are
    // cleared and unit 0 is selected again before the textures are deleted.
    glActiveTexture(GL_TEXTURE8);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE9);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(2, texturas);
    // GL keeps an error until it is read, so this one check at the end covers the calls made
    // throughout the test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

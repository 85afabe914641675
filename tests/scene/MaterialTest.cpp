// Materials under Mesa's llvmpipe: the ordered texture stages and their release, what bind and
// unbind change and put back, the uniforms bind sends (and does not send), copies, and the
// reflection cube size by quality.
#include "scene/Luz.h"
#include "scene/Material3D.h"
#include "scene/PublishedCamera.h"
#include "scene/RenderQuality.h"
#include "scene/ShaderGlobals.h"
#include "scene/ShaderInfo.h"
#include "scene/TextureStage.h"
#include "scene/Texturas.h"

#include "TexturaTestSupport.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace {

using cuevora::test::TempDir;

std::shared_ptr<TextureStage> stageOn(int unit, const char* name) {
    return std::make_shared<TextureStage>(unit, TextureStage::kRefraction, 1, name, -1, 1.0f);
}

// The first four floats of a uniform (room for a whole 4x4 matrix is given to GL); -99 where
// the uniform has fewer.
std::array<float, 4> uniformFloats(int program, const char* name) {
    std::array<float, 16> value;
    value.fill(-99);
    const GLint location = glGetUniformLocation(static_cast<GLuint>(program), name);
    if (location != -1) glGetUniformfv(static_cast<GLuint>(program), location, value.data());
    return {value[0], value[1], value[2], value[3]};
}

// Counts the lookups of one uniform name through GLEW's entry point while it lives.
class LookupCounter {
public:
    explicit LookupCounter(const char* name) {
        counted = name;
        count = 0;
        real = __glewGetUniformLocation;
        __glewGetUniformLocation = &counting;
    }
    ~LookupCounter() { __glewGetUniformLocation = real; }
    static int lookups() { return count; }

private:
    static GLint GLAPIENTRY counting(GLuint program, const GLchar* name) {
        if (std::strcmp(name, counted) == 0) ++count;
        return real(program, name);
    }
    static inline PFNGLGETUNIFORMLOCATIONPROC real = nullptr;
    static inline const char* counted = nullptr;
    static inline int count = 0;
};

class Materiales : public cuevora::test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        reset();
    }
    void TearDown() override {
        while (!textureCacheEntries().empty()) textureCacheRelease(textureCacheEntries().front().info.textureName);
        reset();
        GlTest::TearDown();
    }
    static void reset() {
        renderQuality() = RenderQuality{};
        setShaderLights({});
        setForcedShaderProgram(-1);
        glUseProgram(0);
    }
    std::string image(const char* name) {
        const std::filesystem::path file = dir.path() / name;
        EXPECT_TRUE(cuevora::test::writeTestImage(file, FIF_PNG, FIT_BITMAP, 24, 2, 2, 1, 1, 1, 1));
        return file.string();
    }
    ShaderProgram program(const std::string& xml, const std::string& vertex, const std::string& fragment,
                          std::vector<bool> activeLights = {}) {
        dir.write("m.vert", vertex);
        dir.write("m.frag", fragment);
        ShaderProgram built;
        built.activeLights = std::move(activeLights);
        built.build(ShaderInfo(dir.write("m.shd", xml).string()));
        return built;
    }

    cuevora::test::WorkFolderScope work{cuevora::test::sourceDir() / "bin"};
    TempDir dir;
};

TEST_F(Materiales, StagesStayInUnitOrderAndAreFoundByUnit) {
    Material3D m;
    for (auto [unit, name] : {std::pair{3, "c"}, {1, "a"}, {2, "b"}, {1, "a2"}}) m.addTextureStage(stageOn(unit, name));
    std::vector<std::string> order;
    for (const auto& s : m.getTextureStages()) order.push_back(std::to_string(s->unit) + s->name);
    EXPECT_EQ(order, (std::vector<std::string>{"1a", "1a2", "2b", "3c"}));
    EXPECT_EQ(m.getTextureStage(0).name, "a");
    try {
        m.getTextureStage(5);
        FAIL() << "a stage on unit 6 was found";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Texture stage 5 not found.");
    }

    const TextureStage replacement(2, TextureStage::kSpecular, 4, "nuevo", 77, 0.5f);
    EXPECT_TRUE(m.replaceTextureStage(replacement));
    const TextureStage& replaced = m.getTextureStage(1);
    EXPECT_EQ(replaced.name, "nuevo");
    EXPECT_EQ(replaced.kind, TextureStage::kSpecular);
    EXPECT_EQ(replaced.textureName, 77);
    EXPECT_EQ(replaced.minimumSize, 4);
    EXPECT_FALSE(m.replaceTextureStage(TextureStage(9, 0, 1, "x", -1, 1)));
}

TEST_F(Materiales, RemovingStagesReleasesTheirTextures) {
    Material3D m;
    EXPECT_FALSE(m.addTextureFromFile("", stageOn(1, "vacio")));
    EXPECT_TRUE(m.addTextureFromFile((dir.path() / "none.png").string(), stageOn(1, "falta")));
    EXPECT_TRUE(m.getTextureStages().empty());
    ASSERT_TRUE(m.addTextureFromFile(image("uno.png"), stageOn(1, "uno")));
    ASSERT_TRUE(m.addTextureFromFile(image("dos.png"), stageOn(2, "dos")));
    ASSERT_TRUE(m.addTextureFromFile(image("tres.png"), stageOn(2, "tres")));
    ASSERT_EQ(m.getTextureStages().size(), 3u);
    const GLuint one = static_cast<GLuint>(m.getTextureStages()[0]->textureName);
    const GLuint two = static_cast<GLuint>(m.getTextureStages()[1]->textureName);
    const std::shared_ptr<TextureStage> shared = m.getTextureStages()[2];

    m.removeTextureStage(2);
    ASSERT_EQ(m.getTextureStages().size(), 1u);
    EXPECT_EQ(m.getTextureStages()[0]->name, "uno");
    EXPECT_FALSE(glIsTexture(two));
    EXPECT_EQ(shared->textureName, -1);  // a copy that shares the stage cannot release it twice
    EXPECT_TRUE(glIsTexture(one));
    m.removeTextureStage(-1);
    EXPECT_TRUE(m.getTextureStages().empty());
    EXPECT_FALSE(glIsTexture(one));
    EXPECT_TRUE(textureCacheEntries().empty());
}

TEST_F(Materiales, BindAndUnbindTurnTheBlendingStateAndPutItBack) {
    struct Case {
        bool transparent;
        bool before;  // GL_BLEND, GL_ALPHA_TEST and GL_COLOR_MATERIAL at bind
    };
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.transparent ? "transparent" : "opaque") + (c.before ? ", on before" : ", off before"));
        for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_COLOR_MATERIAL}) c.before ? glEnable(cap) : glDisable(cap);
        Material3D m(c.transparent);
        glActiveTexture(GL_TEXTURE3);
        glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
        m.bind();
        for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_COLOR_MATERIAL}) EXPECT_EQ(glIsEnabled(cap) == GL_TRUE, c.transparent);
        m.unbind();
        for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_COLOR_MATERIAL}) EXPECT_EQ(glIsEnabled(cap) == GL_TRUE, c.before);
        GLint unit = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        EXPECT_EQ(unit, GL_TEXTURE3);
        GLfloat colour[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ((std::array<float, 4>{colour[0], colour[1], colour[2], colour[3]}), (std::array<float, 4>{1, 1, 1, 1}));
        glActiveTexture(GL_TEXTURE0);
    }
    for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_COLOR_MATERIAL}) glDisable(cap);
}

TEST_F(Materiales, BindBindsTheStagesAndSendsTheMaterialsUniforms) {
    std::vector<std::shared_ptr<Luz>> two = {std::make_shared<Spotlight>("a"), std::make_shared<Spotlight>("b")};
    setShaderLights(two);
    Material3D m;
    m.program = program(R"(<shader name="m" dyn_ilum="1"><macro name="SHADOW_MAPS"/><vertex file="m.vert"/>
                             <fragment file="m.frag"><param name="time"/></fragment></shader>)",
                        "void main() { gl_Position = ftransform() + matrixCameraFull[0] + vec4(matrixCamera[1], time);"
                        " prepararIluminacion(); }\n",
                        "void main() { vec3 d; vec3 e; iluminar(ilumPosOjo, ilumNormalOjo, 1.0, d, e);"
                        " gl_FragColor = vec4(factorDiffuse * opac + d + e, 1.0); }\n",
                        {true, true});
    const int id = m.program.getId();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(m.addTextureFromFile(image("t.png"), stageOn(2, "mapa")));
    m.diffuse = {0.25, 0.5, 0.75};
    m.opacity = 0.5f;
    publishedCamera().cameraToWorld[0] = 3.0f;

    // Per-light values stay as they are while the light list is empty.
    glUseProgram(static_cast<GLuint>(id));
    const GLint diffuseAt = glGetUniformLocation(static_cast<GLuint>(id), "lg_diffuse");
    ASSERT_NE(diffuseAt, -1);
    glUniform4f(diffuseAt, 9, 9, 9, 9);
    glUseProgram(0);
    setShaderLights({});
    const float rotation[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    m.bind(rotation);
    EXPECT_EQ(uniformFloats(id, "lg_diffuse[0]"), (std::array<float, 4>{9, 9, 9, 9}));
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, id);
    EXPECT_EQ(uniformFloats(id, "factorDiffuse"), (std::array<float, 4>{0.25f, 0.5f, 0.75f, -99}));
    EXPECT_FLOAT_EQ(uniformFloats(id, "opac")[0], 0.5f);
    EXPECT_FLOAT_EQ(uniformFloats(id, "matrixCameraFull")[0], 3.0f);
    std::array<float, 9> camera{};
    glGetUniformfv(static_cast<GLuint>(id), glGetUniformLocation(static_cast<GLuint>(id), "matrixCamera"), camera.data());
    EXPECT_EQ(camera, (std::array<float, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_GE(uniformFloats(id, "time")[0], 0.0f);
    glActiveTexture(GL_TEXTURE1);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, m.getTextureStage(1).textureName);
    glActiveTexture(GL_TEXTURE0);
    m.unbind();
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);

    // With lights, their staged values go out.
    setShaderLights(two);
    ShaderLightStaging& staging = shaderLightStaging();
    staging.diffuse = {0.5f, 0.4f, 0.3f, 1.0f, 0.1f, 0.2f, 0.3f, 1.0f};
    staging.spotInner = {0.9f, 0.8f};
    staging.spotOuter = {0.7f, 0.6f};
    staging.shadowMatrices[16] = 5.0f;
    m.bind();
    EXPECT_EQ(uniformFloats(id, "lg_diffuse[1]"), (std::array<float, 4>{0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_FLOAT_EQ(uniformFloats(id, "lg_spotInner[1]")[0], 0.8f);
    EXPECT_FLOAT_EQ(uniformFloats(id, "lg_spotOuter[0]")[0], 0.7f);
    EXPECT_FLOAT_EQ(uniformFloats(id, "matrixTextureShadow[1]")[0], 5.0f);
    m.unbind();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    publishedCamera() = PublishedCamera{};
    m.removeTextureStage(-1);
    m.program.release();
}

TEST_F(Materiales, CachedUniformLookupsAndTheForcedProgram) {
    const char* xml = R"(<shader name="m"><vertex file="m.vert"/><fragment file="m.frag"/></shader>)";
    Material3D m;
    m.program = program(xml, "void main() { gl_Position = ftransform(); }\n",
                        "void main() { gl_FragColor = vec4(factorDiffuse, 1.0); }\n");
    {
        LookupCounter counter("opac");
        for (int i = 0; i < 3; ++i) {
            m.bind();
            m.unbind();
        }
        EXPECT_EQ(LookupCounter::lookups(), 1);  // the program has no "opac": one lookup, cached
    }

    // While a program is forced, the material does not make its own current and its values
    // go to the forced program.
    Material3D forzado;
    forzado.program = program(xml, "void main() { gl_Position = ftransform(); }\n",
                              "void main() { gl_FragColor = vec4(opac); }\n");
    setForcedShaderProgram(forzado.program.getId());
    glUseProgram(static_cast<GLuint>(forzado.program.getId()));
    m.opacity = 0.25f;
    m.bind();
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, forzado.program.getId());
    EXPECT_FLOAT_EQ(uniformFloats(forzado.program.getId(), "opac")[0], 0.25f);
    m.unbind();
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, forzado.program.getId());
    setForcedShaderProgram(-1);
    glUseProgram(0);
    m.program.release();
    forzado.program.release();
}

TEST_F(Materiales, TheDefaultMaterialIsLitWhereASpotReachesIt) {
    struct Case {
        const char* what;
        float axisZ;     // the spot looks down at the quad (-1) or away from it (+1)
        int minimumRed;  // ambient 0.5 gives 128; the light's red adds up to 127 more
        int maximumRed;
    };
    for (const Case c : {Case{"towards the quad", -1.0f, 200, 255}, Case{"away from the quad", 1.0f, 120, 136}}) {
        SCOPED_TRACE(c.what);
        auto foco = std::make_shared<Spotlight>("foco");
        foco->matriz[14] = 1.0f;  // one metre in front of the quad
        foco->corte = 30.0f;
        foco->color = {1.0f, 0.0f, 0.0f, 1.0f};
        foco->setDireccion(0, 0, c.axisZ);
        setShaderLights({foco});
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glPushMatrix();
        foco->aplicar(0, view);
        glPopMatrix();

        Material3D m;
        m.program.activeLights = {true};
        m.program.build(ShaderInfo((cuevora::test::sourceDir() / "data/common/shaders/difusa.shd").string()));
        ASSERT_TRUE(m.addTextureFromFile(image("blanco.png"), stageOn(1, "colormap")));
        m.bind();
        glNormal3f(0, 0, 1);
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
        m.unbind();
        const cuevora::test::Rgba8 centre = gl->pixel(gl->width() / 2, gl->height() / 2);
        EXPECT_GE(centre[0], c.minimumRed);
        EXPECT_LE(centre[0], c.maximumRed);
        EXPECT_NEAR(centre[1], 128, 3);  // the light is red: green keeps the ambient share
        m.removeTextureStage(-1);
        m.program.release();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Materiales, DefaultsCopiesAndTheReflectionCubeSize) {
    const int sizes[] = {8, 16, 32, 64, 128};
    for (int quality = 0; quality <= 4; ++quality) {
        renderQuality().reflectionTextureQuality = quality;
        EXPECT_EQ(Material3D().reflectionCubeSize, sizes[quality]) << quality;
    }
    Material3D original;
    EXPECT_EQ(original.gloss, 0.0);
    EXPECT_EQ(original.shineStrength, 0.0);
    EXPECT_FLOAT_EQ(original.reflectionFactor, 0.2f);
    EXPECT_FLOAT_EQ(original.opacity, 1.0f);
    EXPECT_FALSE(original.transparent);
    original.addTextureStage(stageOn(1, "a"));
    original.program = program(R"(<shader name="m"><vertex file="m.vert"/><fragment file="m.frag"/></shader>)",
                               "void main() { gl_Position = ftransform(); }\n",
                               "void main() { gl_FragColor = vec4(1.0); }\n");
    const Material3D copy = original;
    EXPECT_EQ(copy.getTextureStages()[0].get(), original.getTextureStages()[0].get());
    EXPECT_EQ(copy.program.getId(), original.program.getId());
    EXPECT_EQ(copy.getIdentity(), original.getIdentity());
    EXPECT_NE(Material3D().getIdentity(), original.getIdentity());
    original.program.release();
}

}  // namespace

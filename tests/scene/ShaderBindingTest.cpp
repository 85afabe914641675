// The installed shader binding carries the game elements' values into programs built here: an
// element's object matrices and the cue's bending values, read back from the program; while a
// pass forces a program, that program receives them.
#include "foundation/ElementoJuegoGrafico.h"
#include "foundation/EscenaGrafica.h"
#include "foundation/Matrix4f.h"
#include "foundation/ShaderBinding.h"
#include "physics/Taco.h"
#include "scene/ShaderBindingGL.h"
#include "scene/ShaderGlobals.h"
#include "scene/ShaderInfo.h"
#include "scene/ShaderProgram.h"

#include "support/ContenidoMesa.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>

namespace {

// A scene of one object drawn by `programa` at `modelo`; it loads and draws nothing else.
class EscenaDePrueba : public EscenaGrafica {
public:
    EscenaDePrueba(int programa, Matrix4f modelo) : programa_(programa), modelo_(modelo) {}
    std::unique_ptr<EscenaGrafica> clonar() const override { return std::make_unique<EscenaDePrueba>(*this); }
    bool cargar(const std::string&, bool, const std::vector<std::string>&) override { return true; }
    void dibujar(ContextoDibujo*, const Vector3d*, bool, bool) override {}
    void dibujarGeometria(int, int) override {}
    void dibujarSombras(ContextoDibujo*) override {}
    void liberar() override {}
    void cargarDesdeObjetos(const EscenaGrafica&) override {}
    void paraCadaObjeto(const std::function<void(const Matrix4f&, int)>& visitar) const override {
        visitar(modelo_, programa_);
    }

private:
    int programa_;
    Matrix4f modelo_;
};

std::array<float, 16> uniformMatrix(int program, const char* name) {
    std::array<float, 16> value{};
    value.fill(-99);
    const GLint location = glGetUniformLocation(static_cast<GLuint>(program), name);
    if (location != -1) glGetUniformfv(static_cast<GLuint>(program), location, value.data());
    return value;
}

float uniformFloat(int program, const char* name, int component = 0) {
    float value[2] = {-99, -99};
    const GLint location = glGetUniformLocation(static_cast<GLuint>(program), name);
    if (location != -1) glGetUniformfv(static_cast<GLuint>(program), location, value);
    return value[component];
}

class ShaderBindingGlTest : public cuevora::test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        dir.write("t.vert",
                  "uniform float deflForce; uniform float shaftLen; uniform float stiffness; uniform vec2 deflZ;\n"
                  "void main() { gl_Position = matrixObj * matrixObjInv * ftransform()"
                  " + vec4(deflForce + shaftLen + stiffness + deflZ.x + deflZ.y); }\n");
        dir.write("t.frag", "void main() { gl_FragColor = vec4(1.0); }\n");
        info = std::make_unique<ShaderInfo>(
            dir.write("t.shd", R"(<shader name="t"><vertex file="t.vert"/><fragment file="t.frag"/></shader>)").string());
        programa.build(*info);
        modelo[12] = 2.0f;  // a translation by (2, 0, 0); its inverse moves back by 2
        instalarFabricaEscenas([this] { return std::make_unique<EscenaDePrueba>(programa.getId(), modelo); });
        installShaderBinding();
    }
    void TearDown() override {
        setShaderBinding(nullptr);
        instalarFabricaEscenas({});
        setForcedShaderProgram(-1);
        glUseProgram(0);
        programa.release();
        GlTest::TearDown();
    }

    cuevora::test::WorkFolderScope work{cuevora::test::contentDir() / "bin"};
    cuevora::test::TempDir dir;
    std::unique_ptr<ShaderInfo> info;
    ShaderProgram programa;
    Matrix4f modelo;
};

TEST_F(ShaderBindingGlTest, AnElementsObjectMatricesReachItsProgram) {
    ElementoJuegoGrafico elemento;
    elemento.gfxPath = "escena de prueba";
    ASSERT_TRUE(elemento.cargarGfx(false, {}));
    elemento.enviarMatrices();
    EXPECT_EQ(uniformMatrix(programa.getId(), "matrixObj"), modelo.m);
    EXPECT_EQ(uniformMatrix(programa.getId(), "matrixObjInv")[12], -2.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderBindingGlTest, TheCuesBendingValuesReachItsProgram) {
    const cuevora::test::ContenidoMesa& contenido = cuevora::test::contenidoPool();
    Taco taco(&cuevora::test::contenidoPool().porra, &cuevora::test::contenidoPool().flecha, 0.74, 0.003f);
    EscenaDePrueba escena(programa.getId(), modelo);
    taco.enviarUniformesDeflexion(escena);
    const int id = programa.getId();
    EXPECT_FLOAT_EQ(uniformFloat(id, "shaftLen"), static_cast<float>(contenido.flecha.getLongitud()));
    EXPECT_FLOAT_EQ(uniformFloat(id, "stiffness"), contenido.flecha.stiffness);
    EXPECT_FLOAT_EQ(uniformFloat(id, "deflForce"), 0.0f);
    EXPECT_FLOAT_EQ(uniformFloat(id, "deflZ", 0), 0.0f);
    EXPECT_FLOAT_EQ(uniformFloat(id, "deflZ", 1), 0.0f);
    EXPECT_NE(uniformFloat(id, "shaftLen"), -99.0f);
}

TEST_F(ShaderBindingGlTest, AForcedProgramIsReportedAndReceivesTheValues) {
    ShaderProgram forzado(*info);
    setForcedShaderProgram(forzado.getId());
    glUseProgram(static_cast<GLuint>(forzado.getId()));
    ASSERT_NE(shaderBinding(), nullptr);
    EXPECT_EQ(shaderBinding()->forcedProgram(), forzado.getId());

    ElementoJuegoGrafico elemento;
    elemento.gfxPath = "escena de prueba";
    ASSERT_TRUE(elemento.cargarGfx(false, {}));
    elemento.enviarMatrices();
    EXPECT_EQ(uniformMatrix(forzado.getId(), "matrixObj"), modelo.m);
    EXPECT_EQ(uniformMatrix(programa.getId(), "matrixObj"), (std::array<float, 16>{}));  // never set
    setForcedShaderProgram(-1);
    EXPECT_EQ(shaderBinding()->forcedProgram(), -1);
    glUseProgram(0);
    forzado.release();
}

}  // namespace

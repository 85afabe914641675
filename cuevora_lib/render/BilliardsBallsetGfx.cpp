#include "render/BilliardsBallsetGfx.h"

#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "scene/CallbackCarga.h"
#include "scene/RenderQuality.h"
#include "scene/ShaderGlobals.h"
#include "scene/ShaderInfo.h"
#include "scene/TextureStage.h"
#include "scene/Texturas.h"
#include "scenegfx/Escena.h"
#include "scenegfx/Objeto3d.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// Slices and stacks of the drawn sphere.
constexpr int kMeridianos = 24;
constexpr int kParalelos = 16;

using boost::property_tree::ptree;

/// The number at `clave` of `nodo` as strtof reads it; `porDefecto` when the key is missing or
/// empty.
float leerFloat(const ptree& nodo, const char* clave, float porDefecto) {
    const auto texto = nodo.get_optional<std::string>(clave);
    if (!texto || texto->empty()) return porDefecto;
    return std::strtof(texto->c_str(), nullptr);
}

/// The graphics parameters under `nodo` (a "gfxParams" node), `base` for every key it lacks.
ParametrosGfxBola leerParametros(const ptree& nodo, const ParametrosGfxBola& base) {
    ParametrosGfxBola p = base;
    p.reflBase = leerFloat(nodo, "reflection.base", base.reflBase);
    p.reflFresnelMult = leerFloat(nodo, "reflection.fresnelIntensity", base.reflFresnelMult);
    p.reflFresnelPow = leerFloat(nodo, "reflection.fresnelPower", base.reflFresnelPow);
    p.translucency = leerFloat(nodo, "translucency", base.translucency);
    p.clothIrradiationFactorBall = leerFloat(nodo, "clothIrradiationFactorBall", base.clothIrradiationFactorBall);
    p.ambientFactor = leerFloat(nodo, "ambientFactor", base.ambientFactor);
    // A list of colour components 0 to 255; a key that holds no list keeps the base's.
    if (const auto irradiacion = nodo.get_child_optional("irradiation"); irradiacion && !irradiacion->empty()) {
        p.irradiation.clear();
        for (const auto& [clave, valor] : *irradiacion)
            p.irradiation.push_back(std::strtof(valor.data().c_str(), nullptr) / 255.0f);
    }
    return p;
}

/// The whole of `texto` read as a decimal integer; nothing when it does not read.
std::optional<int> leerEntero(const std::string& texto) {
    int n = 0;
    const char* fin = texto.data() + texto.size();
    const auto [resto, error] = std::from_chars(texto.data(), fin, n);
    if (texto.empty() || error != std::errc() || resto != fin) return std::nullopt;
    return n;
}

/// The first and last ball index that a child key of "balls" names: one index "n" or a range
/// "a-b" split at the first "-"; nothing when either side does not read.
std::optional<std::pair<int, int>> leerIndices(const std::string& clave) {
    const auto guion = clave.find('-');
    if (guion == std::string::npos) {
        const auto n = leerEntero(clave);
        if (!n) return std::nullopt;
        return std::pair{*n, *n};
    }
    const auto a = leerEntero(clave.substr(0, guion));
    const auto b = leerEntero(clave.substr(guion + 1));
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

/// The chalk picture and program, written as the game's content names them.
constexpr const char* kTexturaTiza = "..\\data\\common\\textures/chalkMark.png";
constexpr const char* kShaderTiza = "../data/common/shaders//ballMark.shd";
/// The pictures every ball material adds after its own.
constexpr const char* kTexturaSuciedad = "../data/common/textures/balldirt.png";
constexpr const char* kTexturaRelieve = "../data/common/textures/ballBump.png";
/// The model's UV layer every ball stage reads.
constexpr const char* kCapaUV = "UVMap";

/// The scene of `g` as the scene subsystem's Escena; null before it loads, or under the empty
/// scene of a process without that subsystem.
Escena* escenaDe(const ElementoJuegoGrafico& g) { return dynamic_cast<Escena*>(g.getEscena()); }

/// Calls `f` with every object of every level-of-detail list of `g`'s scene.
void paraCadaObjeto(const ElementoJuegoGrafico& g, const std::function<void(Objeto3d&)>& f) {
    if (const Escena* e = escenaDe(g)) e->paraCadaObjeto(f);
}

/// Sets a float uniform of the program in use when it has it.
void uniformeFloat(GLuint programa, const char* nombre, float valor) {
    if (const GLint lugar = glGetUniformLocation(programa, nombre); lugar != -1) glUniform1f(lugar, valor);
}

/// A 2D stage of the ball material on GL texture unit `unidad`, reading the model's UV layer.
std::shared_ptr<TextureStage> etapaBola(int unidad, const char* sampler) {
    auto etapa = std::make_shared<TextureStage>(unidad + 1, TextureStage::kRefraction, 1, sampler, -1, 1.0f);
    etapa->uvLayerName = kCapaUV;
    return etapa;
}

/// How far a chalk mark lies above the ball's surface, so that it wins the depth test.
constexpr double kAlturaMarca = 0.000005;

/// Rotates the model-view matrix by the rotation of the unit quaternion `q` (nothing for a
/// rotation without axis).
void rotarPor(const Quaternion& q) {
    const double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (s <= 1e-12) return;
    glRotated(2.0 * std::acos(std::clamp(q.w, -1.0, 1.0)) * 180.0 / M_PI, q.x / s, q.y / s, q.z / s);
}

/// Where the chalk program takes a mark's colour and strength, looked up once per program.
struct UbicacionesTiza {
    int programa = 0;
    int factorDiffuse = -1;
    int opac = -1;
};
UbicacionesTiza& ubicacionesTiza() {
    static UbicacionesTiza u;
    return u;
}
const UbicacionesTiza& ubicacionesTiza(int programa) {
    UbicacionesTiza& u = ubicacionesTiza();
    if (u.programa != programa) {
        u.programa = programa;
        u.factorDiffuse = glGetUniformLocation(static_cast<GLuint>(programa), "factorDiffuse");
        u.opac = glGetUniformLocation(static_cast<GLuint>(programa), "opac");
    }
    return u;
}

/// Whether the chalk state has been drawn since the resources were last loaded or let go. A
/// software renderer compiles the code for a state combination the first time it draws with it;
/// the first mark of a match would pay that in the middle of a break, so until then a ball
/// without marks draws one invisible mark (the same state, no size, no strength) at rest.
bool& tizaDibujada() {
    static bool dibujada = false;
    return dibujada;
}

}  // namespace

Material3D& recursosTiza() {
    static Material3D material(true);
    return material;
}

void liberarRecursosTiza() {
    ubicacionesTiza() = {};
    tizaDibujada() = false;
    Material3D& m = recursosTiza();
    m.removeTextureStage(-1);
    m.program.release();
}

void cargarRecursosTiza() {
    liberarRecursosTiza();
    Material3D& m = recursosTiza();
    m.transparent = true;
    // A picture that does not load leaves the stage out: the marks are then not drawn.
    auto etapa = std::make_shared<TextureStage>(1, TextureStage::kRefraction, 1, "chalkMap", -1, 1.0f);
    try {
        m.addTextureFromFile(kTexturaTiza, etapa);
    } catch (const std::exception&) {
        m.removeTextureStage(-1);
    }
    try {
        m.program.build(ShaderInfo(kShaderTiza));
    } catch (const std::exception&) {
        m.program.release();
    }
}

std::optional<MarcoTiza> marcoTiza(int ancho, int alto, std::int32_t frame) {
    if (alto <= 0 || ancho < alto) return std::nullopt;
    MarcoTiza marco;
    marco.frames = ancho / alto;
    marco.w = static_cast<float>(alto) / static_cast<float>(ancho);
    const std::int32_t n = ((frame % marco.frames) + marco.frames) % marco.frames;
    marco.u = static_cast<float>(n) * marco.w;
    return marco;
}

Quaternion rotacionMarca(const Quaternion& o, const Bola::Marca& marca) {
    const Quaternion& m = marca.ballOrientation;
    const double n2 = m.w * m.w + m.x * m.x + m.y * m.y + m.z * m.z;
    // A mark read without an orientation (all zero) is taken as made in the present one.
    const Quaternion inversa(m.w / n2, -m.x / n2, -m.y / n2, -m.z / n2);
    const Quaternion desde = n2 > 0.0 ? o.multiply(inversa) : Quaternion();
    return desde.multiply(marca.spotOrientation);
}

std::vector<BolaBandeja> bandejaBolas(const RackBolas& juego, std::int32_t bolaEspecial, double ancho, double largo,
                                      double altura) {
    std::vector<BolaBandeja> bandeja;
    const double c = std::cos(M_PI / 4.0), s = std::sin(M_PI / 4.0);
    int k = 0;
    for (std::size_t i = 0; i < juego.balls.size(); ++i) {
        const Bola& b = juego.balls[i];
        if (b.estaEnJuego() || !b.present) continue;
        BolaBandeja entrada{i, b};
        Bola& copia = entrada.bola;
        copia.orientation = Quaternion(c, 0.0, s, 0.0);
        copia.pocketed = false;
        copia.offTable = false;
        copia.falling = false;
        if (b.number != bolaEspecial)
            copia.position = {ancho * 0.5 + 0.135, (7 - k) * (2.0 * b.radius + 0.015) + largo * 0.25, altura + 0.03};
        bandeja.push_back(std::move(entrada));
        ++k;
    }
    return bandeja;
}

int ladoEntornoBola(int calidad) {
    const int potencia = 1 << (4 - std::clamp(calidad, 0, 4));
    return 512 / std::min(potencia, 512);
}

TexturaBola texturaDeBola(const RackBolas& juego, std::size_t i) {
    if (i == juego.cueBallIndex) {
        const CueBall& cueBall = juego.getCueBallEnUso();
        if (cueBall.texturePath.empty() && (!juego.usaCueBallPropia() || !juego.gfxFolder.empty()))
            throw std::runtime_error("Error loading ball texture of ball " + std::to_string(i));
        return {cueBall.texturePath, cueBall.textureDigest};
    }
    if (juego.gfxFolder.empty()) return {};
    for (std::size_t k = i; k >= 1; --k) {
        const int numero = juego.balls.at(k).number;
        if (std::string ruta = findTextureFile(juego.gfxFolder, numero); !ruta.empty())
            return {std::move(ruta), juego.hashTexturaBola(numero)};
    }
    throw std::runtime_error("Texture for ball number " + std::to_string(juego.balls.at(i).number) + " not found");
}

std::vector<ParametrosGfxBola> leerParametrosGfx(const RackBolas& juego) {
    const ParametrosGfxBola delJuego = leerParametros(juego.properties.getChild("gfxParams"), ParametrosGfxBola{});
    std::vector<ParametrosGfxBola> parametros(juego.balls.size(), delJuego);
    const int n = static_cast<int>(juego.balls.size());
    for (const auto& [clave, hijo] : juego.properties.getChild("balls")) {
        const auto indices = leerIndices(clave);
        if (!indices) continue;
        const auto gfx = hijo.get_child_optional("gfxParams");
        for (int i = std::max(indices->first, 0); i <= std::min(indices->second, n - 1); ++i)
            parametros[static_cast<std::size_t>(i)] = leerParametros(gfx ? *gfx : ptree(), delJuego);
    }
    if (juego.cueBallIndex < juego.balls.size()) {
        const int numero = juego.balls[juego.cueBallIndex].number;
        const JsonStore& documento = juego.usaCueBallPropia() ? juego.properties : juego.getCueBallEnUso().properties;
        const ptree propio = documento.getChild("balls." + std::to_string(numero) + ".gfxParams");
        parametros[juego.cueBallIndex] = leerParametros(propio, delJuego);
    }
    return parametros;
}

BilliardsBallGfx::BilliardsBallGfx(const Bola* b, std::vector<float> c, std::string rutaTextura)
    : bola(b), color(std::move(c)), rutaTextura_(std::move(rutaTextura)) {
    vecinos.bola = bola;
    vecinos.color = color;
}

BilliardsBallGfx::~BilliardsBallGfx() = default;

bool BilliardsBallGfx::cargarGfx(bool bandera, const std::vector<std::string>& nombres) {
    if (cargado_) return true;
    if (!gfxPath.empty()) {
        if (!ElementoJuegoGrafico::cargarGfx(bandera, nombres)) return false;
        ballPosLocation = -1;
        uniformsSet = false;
        ubicaciones_ = {};
        if (const Material3D& m = materialBola(); m.program.getId() > 0)
            ballPosLocation = glGetUniformLocation(static_cast<GLuint>(m.program.getId()), "ballPos");
        enviarFactoresIrradiacion();
        cargarRecursosTiza();
        cargado_ = true;
        return true;
    }
    if (!rutaTextura_.empty()) {
        auto etapa = std::make_shared<TextureStage>(1, TextureStage::kRefraction, 1, "colormap", -1, 1.0f);
        try {
            material.addTextureFromFile(rutaTextura_, etapa, digestTextura);
        } catch (const ExceptionBadHash&) {
            throw std::runtime_error("Ballset data mismatch");
        }
    }
    try {
        material.program.build(ShaderInfo(kShaderBola));
    } catch (const std::exception&) {
        // A ball without its program is still drawn, with the fixed pipeline.
        material.program.release();
    }
    cargarRecursosTiza();
    cargado_ = true;
    return true;
}

void BilliardsBallGfx::enviarFactoresIrradiacion() {
    paraCadaObjeto(*this, [this](Objeto3d& o) {
        const int programa = o.material.program.getId();
        if (programa <= 0) return;
        const auto id = static_cast<GLuint>(programa);
        glUseProgram(id);
        uniformeFloat(id, "irrColorFactor", irradiationFactors[0]);
        uniformeFloat(id, "irrShadowFactor", irradiationFactors[1]);
        uniformeFloat(id, "irrTotalFactor", irradiationFactors[2]);
        uniformeFloat(id, "irrPower", irradiationFactors[3]);
        glUseProgram(0);
    });
}

Material3D& BilliardsBallGfx::materialBola() {
    if (const Escena* e = escenaDe(*this); e && !gfxPath.empty())
        for (const auto& lista : e->listas())
            for (const ListaLod::Entrada& entrada : lista->entradas)
                if (entrada.objeto) return entrada.objeto->material;
    return material;
}

bool BilliardsBallGfx::descargarGfx() {
    liberarRecursosTiza();
    if (!gfxPath.empty()) {
        ElementoJuegoGrafico::descargarGfx();
        cargado_ = false;
        ballPosLocation = -1;
        uniformsSet = false;
        ubicaciones_ = {};
        return true;
    }
    material.removeTextureStage(-1);
    material.program.release();
    cargado_ = false;
    ballPosLocation = -1;
    uniformsSet = false;
    ubicaciones_ = {};
    return true;
}

void BilliardsBallGfx::esfera() const {
    GLUquadric* q = gluNewQuadric();
    gluQuadricTexture(q, GL_TRUE);
    gluQuadricNormals(q, GLU_SMOOTH);
    gluSphere(q, bola->radius, kMeridianos, kParalelos);
    gluDeleteQuadric(q);
}

void BilliardsBallGfx::colocar() const {
    glTranslated(bola->position.x, bola->position.y, bola->position.z + bola->radius);
    // The orientation as an angle about an axis (a unit quaternion).
    rotarPor(bola->orientation);
}

void BilliardsBallGfx::pintarInfoGeometrica(int pasada, int modo) {
    if (!bola || !bola->estaEnJuego()) return;
    glPushMatrix();
    if (!gfxPath.empty() && cargado_ && getEscena()) {
        colocar();
        glScaled(bola->radius, bola->radius, bola->radius);
        getEscena()->dibujarGeometria(pasada, modo);
    } else {
        glTranslated(bola->position.x, bola->position.y, bola->position.z + bola->radius);
        esfera();
    }
    glPopMatrix();
}

const BilliardsBallGfx::Ubicaciones& BilliardsBallGfx::ubicaciones(int programa) const {
    if (programa <= 0 || ubicaciones_.programa == programa) return ubicaciones_;
    const auto id = static_cast<GLuint>(programa);
    const auto lugar = [id](const char* nombre) { return static_cast<int>(glGetUniformLocation(id, nombre)); };
    Ubicaciones& u = ubicaciones_;
    u.programa = programa;
    u.translucency = lugar("translucency");
    u.ambientFactor = lugar("ambientFactor");
    u.clothIrradiationFactorBall = lugar("clothIrradiationFactorBall");
    u.reflBase = lugar("reflBase");
    u.reflFresnelMult = lugar("reflFresnelMult");
    u.reflFresnelPow = lugar("reflFresnelPow");
    u.surroundingBallsColors = lugar("surroundingBallsColors");
    u.surroundingBallsPositions = lugar("surroundingBallsPositions");
    u.mulSurroundColor = lugar("mulSurroundColor");
    u.ballsDepthSample = lugar("ballsDepthSample");
    u.ballsPosSample = lugar("ballsPosSample");
    return u;
}

void BilliardsBallGfx::setMaterialUniforms(int programa) const {
    if (programa <= 0) return;
    const Ubicaciones& u = ubicaciones(programa);
    const auto poner = [](int lugar, float valor) {
        if (lugar != -1) glUniform1f(lugar, valor);
    };
    poner(u.translucency, params.translucency);
    poner(u.ambientFactor, params.ambientFactor);
    poner(u.clothIrradiationFactorBall, params.clothIrradiationFactorBall);
    poner(u.reflBase, params.reflBase);
    poner(u.reflFresnelMult, params.reflFresnelMult);
    poner(u.reflFresnelPow, params.reflFresnelPow);
}

void BilliardsBallGfx::enviarUniformes(int programa) {
    if (programa <= 0 || forcedShaderProgram() != -1) return;
    const auto id = static_cast<GLuint>(programa);
    glUseProgram(id);
    const Ubicaciones& u = ubicaciones(programa);
    if (ballPosLocation < 1) ballPosLocation = glGetUniformLocation(id, "ballPos");
    const float x = static_cast<float>(bola->position.x), y = static_cast<float>(bola->position.y),
                z = static_cast<float>(bola->position.z);
    if (ballPosLocation != -1) glUniform3f(ballPosLocation, x, y, z);
    setMaterialUniforms(programa);
    // The neighbours, as the renderer filled them: their colours, a point in the direction of
    // each seen from this ball, and their weights.
    const int n = std::clamp(vecinos.numEntradas, 0, static_cast<int>(VecinosBola::kMaxVecinos));
    if (n > 0) {
        std::array<float, 3 * VecinosBola::kMaxVecinos> colores{}, posiciones{};
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            for (std::size_t c = 0; c < 3; ++c) {
                colores[3 * k + c] = vecinos.colores[k][c];
                posiciones[3 * k + c] = (c == 0 ? x : c == 1 ? y : z) - vecinos.direcciones[k][c];
            }
        }
        if (u.surroundingBallsColors != -1) glUniform3fv(u.surroundingBallsColors, n, colores.data());
        if (u.surroundingBallsPositions != -1) glUniform3fv(u.surroundingBallsPositions, n, posiciones.data());
        if (u.mulSurroundColor != -1) glUniform1fv(u.mulSurroundColor, n, vecinos.pesos.data());
    }
    const auto enlazar = [](unsigned textura, int unidad, int lugar) {
        if (textura == 0) return;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unidad));
        glBindTexture(GL_TEXTURE_2D, textura);
        if (lugar != -1) glUniform1i(lugar, unidad);
    };
    enlazar(reflectionDepthTexture, 8, u.ballsDepthSample);
    enlazar(reflectionPosTexture, 9, u.ballsPosSample);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    uniformsSet = true;
}

void BilliardsBallGfx::pintar(ContextoDibujo* contexto) {
    if (!bola || !visible || !bola->estaEnJuego()) return;
    if (!cargado_) {
        try {
            cargarGfx(false, {});
        } catch (const std::exception&) {
            // The table load reports a bad texture; a reload while drawing only leaves it out.
            cargado_ = true;
        }
    }
    glPushMatrix();
    colocar();
    if (!gfxPath.empty()) {
        Escena* escena = escenaDe(*this);
        if (escena) {
            glScaled(bola->radius, bola->radius, bola->radius);
            // The level of the first list that reaches the ball's centre feeds its program.
            const Vector3d centro{bola->position.x, bola->position.y, bola->position.z + bola->radius};
            if (Objeto3d* o = escena->seleccionarLod(0, &centro)) enviarUniformes(o->material.program.getId());
            escena->dibujar(contexto, &centro, false, false);
        }
    } else {
        enviarUniformes(material.program.getId());
        material.bind();
        esfera();
        material.unbind();
    }
    glPopMatrix();
}

void BilliardsBallGfx::drawChalkMarks(ContextoDibujo*) const {
    static const std::vector<Bola::Marca> kMarcaInvisible(1);
    if (!bola || (bola->marks.empty() && tizaDibujada())) return;
    const std::vector<Bola::Marca>& marcas = bola->marks.empty() ? kMarcaInvisible : bola->marks;
    Material3D& tiza = recursosTiza();
    const auto& etapas = tiza.getTextureStages();
    if (etapas.empty() || etapas.front()->textureName == -1) return;
    const std::optional<MarcoTiza> tira = marcoTiza(etapas.front()->width, etapas.front()->height, 0);
    if (!tira) return;
    const double r = bola->radius;
    // With the chalk program itself drawing, the material is bound once for all the ball's
    // marks and only each mark's colour and strength change between them; a forced program
    // takes the material's values at every bind instead.
    const int programa = tiza.program.getId();
    const bool unaVez = forcedShaderProgram() == -1 && programa > 0;
    bool enlazado = false;
    glPushMatrix();
    glTranslated(bola->position.x, bola->position.y, bola->position.z + r);
    tizaDibujada() = true;
    for (const Bola::Marca& marca : marcas) {
        const MarcoTiza marco = *marcoTiza(etapas.front()->width, etapas.front()->height, marca.shapeSeed);
        tiza.diffuse = {marca.colour[0] / 255.0, marca.colour[1] / 255.0, marca.colour[2] / 255.0};
        tiza.opacity = marca.strength;
        tiza.transparent = true;
        if (!enlazado) {
            tiza.bind();
            enlazado = unaVez;
        } else {
            const UbicacionesTiza& u = ubicacionesTiza(programa);
            if (u.factorDiffuse != -1)
                glUniform3f(u.factorDiffuse, static_cast<float>(tiza.diffuse[0]), static_cast<float>(tiza.diffuse[1]),
                            static_cast<float>(tiza.diffuse[2]));
            if (u.opac != -1) glUniform1f(u.opac, tiza.opacity);
        }
        glPushMatrix();
        rotarPor(rotacionMarca(bola->orientation, marca));
        glRotated(90.0, 0.0, 1.0, 0.0);
        glTranslated(0.0, 0.0, -r - kAlturaMarca);
        const double m = marca.size;
        glBegin(GL_QUADS);
        glNormal3d(0.0, 0.0, -1.0);
        glTexCoord2f(marco.u, 1.0f);
        glVertex3d(-m, m, 0.0);
        glTexCoord2f(marco.u, 0.0f);
        glVertex3d(m, m, 0.0);
        glTexCoord2f(marco.u + marco.w, 0.0f);
        glVertex3d(m, -m, 0.0);
        glTexCoord2f(marco.u + marco.w, 1.0f);
        glVertex3d(-m, -m, 0.0);
        glEnd();
        glPopMatrix();
        if (!enlazado) tiza.unbind();
    }
    if (enlazado) tiza.unbind();
    glPopMatrix();
}

BilliardsBallsetGfx::BilliardsBallsetGfx(const RackBolas& juego) : juego_(&juego) {
    std::vector<ParametrosGfxBola> parametros = leerParametrosGfx(juego);
    graficos_.reserve(juego.balls.size());
    texturas_.reserve(juego.balls.size());
    for (std::size_t i = 0; i < juego.balls.size(); ++i) {
        const Bola& b = juego.balls[i];
        // The neighbours see a ball in its irradiation colour, or else in its first colour.
        std::vector<float> color;
        const auto colores = juego.colours.find(b.number);
        if (parametros[i].irradiation.size() >= 3)
            color.assign(parametros[i].irradiation.begin(), parametros[i].irradiation.begin() + 3);
        else if (colores != juego.colours.end() && !colores->second.empty())
            color.assign(colores->second.front().begin(), colores->second.front().end());
        TexturaBola textura = texturaDeBola(juego, i);
        // The tiles of the picture: the cue-ball set's for the cue ball, the set's for the others.
        const Tileable& tiles =
            i == juego.cueBallIndex ? static_cast<const Tileable&>(juego.getCueBallEnUso()) : juego;
        texturas_.push_back({textura.ruta, textura.digest, tiles.tileX, tiles.tileY});
        graficos_.push_back(std::make_unique<BilliardsBallGfx>(&b, std::move(color), std::move(textura.ruta)));
        graficos_.back()->params = std::move(parametros[i]);
        graficos_.back()->digestTextura = std::move(textura.digest);
        graficos_.back()->gfxPath = BilliardsBallGfx::kModeloBola;
    }
}

BilliardsBallsetGfx::~BilliardsBallsetGfx() {
    // What a loaded set holds goes with it (the renderer releases it first while its context is
    // current; a set never loaded holds nothing).
    bool cargado = false;
    for (const auto& g : graficos_) cargado = cargado || g->gfxCargado();
    if (cargado) descargarGfx();
}

void BilliardsBallsetGfx::visitar(const std::function<void(BilliardsBallGfx&)>& visitar) {
    for (const auto& g : graficos_) visitar(*g);
}

const Material3D* BilliardsBallsetGfx::materialPrimero() const {
    return graficos_.empty() ? nullptr : &graficos_.front()->materialBola();
}

void BilliardsBallsetGfx::registrarDibujables(std::vector<BilliardsBallGfx*>& lista) {
    for (const auto& g : graficos_) lista.push_back(g.get());
}

void BilliardsBallsetGfx::cargarGfx() {
    const bool conModelo = !graficos_.empty() && !graficos_.front()->gfxPath.empty();
    if (!conModelo) {
        for (const auto& g : graficos_) g->cargarGfx(false, {});
        return;
    }
    const std::size_t n = graficos_.size();
    // The cue ball and ball 1 load the model. Their geometry is built now, with stages that
    // read the model's UV layer, so that the balls that copy ball 1 share its buffers.
    for (std::size_t i = 0; i < std::min<std::size_t>(n, 2); ++i) {
        graficos_[i]->cargarGfx(false, {});
        paraCadaObjeto(*graficos_[i], [](Objeto3d& o) {
            o.material.removeTextureStage(-1);
            for (int u = 0; u < 3; ++u) o.material.addTextureStage(etapaBola(u, "uv"));
            o.prepararBuffers();
            o.material.removeTextureStage(-1);
        });
    }
    // The others copy ball 1's scene: its geometry, program (already given the irradiation
    // factors) and uniform location, and the chalk resources it loaded.
    for (std::size_t i = 2; i < n; ++i) {
        BilliardsBallGfx& g = *graficos_[i];
        g.copiarGfx(*graficos_[1]);
        g.ballPosLocation = graficos_[1]->ballPosLocation;
        g.uniformsSet = false;
        g.cargado_ = graficos_[1]->cargado_;
    }
    for (std::size_t i = 0; i < n; ++i) {
        prepararMateriales(i);
        graficos_[i]->name = "bola" + std::to_string(i);
    }
}

void BilliardsBallsetGfx::loadGraphics(const RackBolas&) { cargarGfx(); }

void BilliardsBallsetGfx::prepararMateriales(std::size_t i) {
    BilliardsBallGfx& g = *graficos_[i];
    const TexturaBolaRuta& t = texturas_[i];
    const float suciedad = juego_ ? static_cast<float>(juego_->dirtLevel) / 100.0f : 0.0f;
    paraCadaObjeto(g, [&](Objeto3d& o) {
        Material3D& m = o.material;
        // A copy's material came without stages; ball 1's and the cue ball's lost theirs above.
        m.nuevaIdentidad();
        // The environment map the balls reflect: 512 texels a side at full texture quality.
        m.reflectionCubeSize = ladoEntornoBola(renderQuality().textureQuality);
        if (const int programa = m.program.getId(); programa > 0) {
            const auto id = static_cast<GLuint>(programa);
            glUseProgram(id);
            uniformeFloat(id, "suciedad", suciedad);
            if (const GLint l = glGetUniformLocation(id, "tile"); l != -1) glUniform2f(l, t.tileX, t.tileY);
            g.setMaterialUniforms(programa);
            glUseProgram(0);
        }
        if (!t.ruta.empty()) {
            try {
                m.addTextureFromFile(t.ruta, etapaBola(0, "colormap"), t.digest);
            } catch (const ExceptionBadHash&) {
                throw std::runtime_error("Ballset data mismatch");
            }
        }
        m.addTextureFromFile(kTexturaSuciedad, etapaBola(1, "dirtmap"));
        // The relief only for a program with a slot for it: picture, dirt, relief, environment.
        int siguiente = 2;
        if (m.program.getStageDescriptions().size() >= 4) {
            m.addTextureFromFile(kTexturaRelieve, etapaBola(2, "bumpmap"));
            siguiente = 3;
        }
        // The environment stage: no texture of its own; the renderer gives it one.
        auto entorno = std::make_shared<TextureStage>(siguiente + 1, TextureStage::kReflection, 1, "envmap", -1,
                                                      m.reflectionFactor);
        entorno->uvLayerName = kCapaUV;
        m.addTextureStage(entorno);
        llamarCallbackCarga();
    });
}

void BilliardsBallsetGfx::drawBalls(ContextoDibujo* contexto) {
    for (const auto& g : graficos_)
        if (g->bola && g->bola->estaEnJuego()) g->pintar(contexto);
}

void BilliardsBallsetGfx::descargarGfx() {
    // Each ball's own textures first (a copy's release would only forget them), then the
    // scenes: ball 1 frees the geometry and program the others borrow.
    for (const auto& g : graficos_)
        if (!g->gfxPath.empty()) paraCadaObjeto(*g, [](Objeto3d& o) { o.material.removeTextureStage(-1); });
    for (auto it = graficos_.rbegin(); it != graficos_.rend(); ++it) (*it)->descargarGfx();
}

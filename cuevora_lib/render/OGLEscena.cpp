// The scene pass: the camera matrices published for the shaders and the sound listener, the
// venue's lights placed, the table, the venue and the balls culled against the view frustum,
// then the cue, the table, the venue (only its lists not named "over..." in the top view), the
// balls back to front and one soft shadow blob under each ball. The projection in force is the
// one the drawn camera set. The depth pass of the depth of field draws the same objects. The
// table and the venue are drawn only while their graphics are loaded (a pass never loads them),
// the venue through the programs' EscenarioPartida; the ball graphics draw the snapshot's balls.
#include "render/OGL.h"

#include "app/SoundSystem_interface.h"
#include "foundation/ContextoDibujo.h"
#include "foundation/ElementoJuegoGrafico.h"
#include "foundation/Matrix4f.h"
#include "physics/BetaPhysics.h"
#include "physics/Bola.h"
#include "physics/ContactoBlando.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "platform/Clock.h"
#include "render/BilliardsBallsetGfx.h"
#include "render/FXReflectionsFix.h"
#include "render/TexturaGL.h"
#include "render/EscenarioPartida.h"
#include "rules/ReglasBillar.h"
#include "scene/Luz.h"
#include "scene/PublishedCamera.h"
#include "scenegfx/Escena.h"
#include "scenegfx/ObjetoDinamico.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Draws `dibujar` with the model-view matrix raised to the venue model's floor.
template <class F>
void conElevacionEscenario(double alturaMesa, F&& dibujar) {
    glPushMatrix();
    glTranslated(0.0, 0.0, OGL::kAlturaSueloEscenario - alturaMesa);
    dibujar();
    glPopMatrix();
}

// Whether a ball is drawn: on the table, not removed and shown.
bool seDibuja(const DibujableBola& d) { return d.bola && d.grafico && !d.bola->offTable && d.bola->present && !d.oculta; }

}  // namespace

std::array<float, 9> OGL::rotacionCamara(const std::array<float, 16>& m) {
    std::array<float, 9> r{};
    for (std::size_t i = 0; i < 3; ++i) {
        r[3 * i] = m[4 * i];
        r[3 * i + 1] = -m[4 * i + 2];
        r[3 * i + 2] = m[4 * i + 1];
    }
    return r;
}

std::optional<OGL::SombraBola> OGL::sombraBola(const Bola& bola, std::size_t i, double ancho, double largo) {
    const double r = bola.radius;
    const double x = bola.position.x, y = bola.position.y, z = bola.position.z;
    if (bola.offTable || !bola.present || bola.pocketed) return std::nullopt;
    if (z < -1.5 * r || !(std::fabs(x) < ancho / 2.0 + r) || !(std::fabs(y) < largo / 2.0 + r)) return std::nullopt;
    // The blob fades out over a rise of 4 cm or a drop of 0.3 r, and widens from 2r to 6r over
    // those 4 cm; each later blob of the list sits slightly higher.
    const double d = z >= 0.0 ? 0.04 : -0.3 * r;
    SombraBola s;
    s.x = static_cast<float>(x);
    s.y = static_cast<float>(y);
    s.opacidad = static_cast<float>(std::clamp(1.0 - z / d, 0.0, 1.0));
    const double escala = 2.0 * r + std::fabs(z) * (6.0 * r - 2.0 * r) / 0.04;
    s.escala = static_cast<float>(escala);
    s.altura = static_cast<float>(3.5 * (0.0001 + static_cast<double>(i) * 0.00001) - escala);
    return s;
}

std::vector<const ListaLod*> OGL::listasVistaSuperior(const std::vector<std::shared_ptr<ListaLod>>& listas) {
    std::vector<const ListaLod*> r;
    for (const std::shared_ptr<ListaLod>& l : listas)
        if (l && l->nombre.rfind("over", 0) != 0) r.push_back(l.get());
    return r;
}

void OGL::recortarElemento(ElementoJuegoGrafico& elemento, const PlanosFrustum& planos) {
    if (auto* escena = dynamic_cast<Escena*>(elemento.getEscena())) escena->recortarFrustum(planos);
}

// ---- what the pass draws: the venue, the table and the balls of the match -------------------------

void OGL::usarEscenarioPartida(EscenarioPartida* escenario) {
    escenarioPartida_ = escenario;
    if (escenarioPropio_.get() != escenario) escenarioPropio_.reset();
}

void OGL::usarEscenarioPartida(std::unique_ptr<EscenarioPartida> escenario) {
    escenarioPartida_ = escenario.get();
    escenarioPropio_ = std::move(escenario);
}

ElementoJuegoGrafico* OGL::graficoEscenario() { return escenarioPartida_ ? escenarioPartida_->grafico() : nullptr; }

std::vector<Luz*> OGL::lucesEscenario() {
    std::vector<Luz*> luces;
    if (!escenarioPartida_) return luces;
    for (const std::shared_ptr<Luz>& luz : escenarioPartida_->luces()) luces.push_back(luz.get());
    return luces;
}

void OGL::avanzarAnimacionesLed() {
    if (escenarioPartida_) escenarioPartida_->avanzarAnimacionesLed(static_cast<std::uint32_t>(platform::programClockMs()));
}

double OGL::alturaMesa() const {
    // A model with no vertices measures -1000 and one that does not reach below the cloth
    // measures 0 or less: neither tells where the floor is.
    if (mesa_ && mesa_->gfxCargado() && mesa_->modelDepth > 0.0) return mesa_->modelDepth;
    return kAlturaSueloEscenario;
}

void OGL::anadirDibujablesBolas(std::vector<DibujableBola>& lista) {
    const RackBolas* juego = instantanea_.bolas ? instantanea_.bolas : juegoBolas();
    if (!juego) return;
    const std::size_t n = std::min(juego->balls.size(), dibujablesBolas_.size());
    for (std::size_t i = 0; i < n; ++i) {
        BilliardsBallGfx* grafico = dibujablesBolas_[i];
        if (!grafico) continue;
        // The graphics were made for the match's set; a frame may show a shot's or a replay's
        // copy of it, in the same ball order.
        grafico->bola = &juego->balls[i];
        grafico->vecinos.bola = grafico->bola;
        lista.push_back({grafico->bola, grafico, false});
    }
}

void OGL::enviarImpactosMesa() {
    if (!mesa_ || !betaPhysics()) return;
    impactosFrame_.clear();
    for (const DibujableBola& d : listaBolas_)
        if (d.bola) impactosFrame_.insert(impactosFrame_.end(), d.bola->tableContacts.begin(), d.bola->tableContacts.end());
    mesa_->enviarImpactos(impactosFrame_);
}

void OGL::actualizarVecinosBolas() {
    // The records are refilled in place: after the first frame nothing is allocated.
    vecinosFrame_.resize(dibujablesBolas_.size());
    for (std::size_t i = 0; i < dibujablesBolas_.size(); ++i) {
        const BilliardsBallGfx* grafico = dibujablesBolas_[i];
        vecinosFrame_[i].bola = grafico ? grafico->bola : nullptr;
        if (grafico) vecinosFrame_[i].color = grafico->color;
    }
    updateBallNeighbours(vecinosFrame_);
    for (std::size_t i = 0; i < dibujablesBolas_.size(); ++i)
        if (dibujablesBolas_[i]) dibujablesBolas_[i]->vecinos = vecinosFrame_[i];
}

void OGL::dibujarMesa(ContextoDibujo* contexto, bool transparente) {
    if (!mesa_ || !mesa_->gfxCargado()) return;
    if (transparente)
        mesa_->pintarAlpha(contexto);
    else
        mesa_->pintarNoAlpha(contexto);
}

void OGL::dibujarBolas(const std::vector<DibujableBola>& orden, ContextoDibujo* contexto) {
    for (const DibujableBola& d : orden)
        if (seDibuja(d)) d.grafico->pintar(contexto);
}

// ---- the pass ------------------------------------------------------------------------------------

void OGL::positionLights() {
    const std::array<float, 16> vista = matrizVista();
    const std::vector<Luz*> luces = lucesEscenario();
    for (std::size_t i = 0; i < luces.size(); ++i) {
        if (!luces[i]) continue;
        glPushMatrix();
        luces[i]->aplicar(static_cast<int>(i), vista.data());
        glPopMatrix();
    }
}

void OGL::renderScene() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const std::array<float, 16> vista = matrizVista();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(vista.data());
    struct Restaurar {
        ~Restaurar() {
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
        }
    } restaurar;

    // 2-3. The camera-to-world matrix and what is published from it.
    Matrix4f v;
    v.m = vista;
    Matrix4f m;
    if (!invertMatrix4Checked(v, m)) throw std::runtime_error("Error calculating inverse matrix");
    PublishedCamera& camara = publishedCamera();
    camara.cameraToWorld = m.m;
    camara.rotation = rotacionCamara(m.m);
    camara.position = {m[12], m[13], m[14]};
    camara.positionExact = {m[12], m[13], m[14]};
    camara.direction = {-m[8], -m[9], -m[10]};
    posicionCamaraLod() = camara.positionExact;
    ContextoDibujo contexto(camara.rotation.data());

    // 4-5.
    positionLights();
    if (instantanea_.taco) drawCue(instantanea_.taco.get(), camara.rotation.data(), true);

    // 6-8. Frustum culling: the table, the venue unless the background is off, every ball.
    float proyeccion[16];
    glGetFloatv(GL_PROJECTION_MATRIX, proyeccion);
    const PlanosFrustum planos = extractFrustumPlanes(vista.data(), proyeccion);
    if (mesa_ && mesa_->gfxCargado()) recortarElemento(*mesa_, planos);
    ElementoJuegoGrafico* escenario = config_.disableBackground ? nullptr : graficoEscenario();
    if (escenario) recortarElemento(*escenario, planos);
    for (const DibujableBola& d : listaBolas_) {
        if (!d.bola || !d.grafico) continue;
        const double r = d.bola->radius;
        const float c[3] = {static_cast<float>(d.bola->position.x), static_cast<float>(d.bola->position.y),
                            static_cast<float>(d.bola->position.z + r)};
        bool visible = true;
        for (const PlanoFrustum& p : planos)
            if (p[0] * c[0] + p[1] * c[1] + p[2] * c[2] + p[3] <= -r) visible = false;
        // A ball drawn as one sphere carries the flag itself; one with levels of detail on each
        // of their objects.
        if (auto* esfera = dynamic_cast<BilliardsBallGfx*>(d.grafico)) esfera->visible = visible;
        if (auto* escena = dynamic_cast<Escena*>(d.grafico->getEscena()))
            for (const std::shared_ptr<ListaLod>& lista : escena->listas())
                for (ListaLod::Entrada& e : lista->entradas)
                    if (e.objeto) e.objeto->visible = visible;
    }

    // 9. The listener at the camera, looking along it, z up.
    shellSoundSystem().setListener(camara.position, {static_cast<float>(camara.direction[0]),
                                                     static_cast<float>(camara.direction[1]),
                                                     static_cast<float>(camara.direction[2]), 0.0f, 0.0f, 1.0f});

    // 10-13.
    enviarImpactosMesa();
    dibujarMesa(&contexto, false);
    if (instantanea_.reglas) instantanea_.reglas->pintar(nullptr);
    prepararBolas();

    // 14. The venue, raised to its floor; its LED screens move only while it is drawn.
    if (!config_.disableBackground) {
        conElevacionEscenario(alturaMesa(), [&] {
            avanzarAnimacionesLed();
            if (!escenario) return;
            if (isTopViewInUse()) {
                auto* escena = dynamic_cast<Escena*>(escenario->getEscena());
                if (escena)
                    for (const ListaLod* lista : listasVistaSuperior(escena->listas()))
                        escena->dibujarListaLod(lista->entradas, camara.positionExact, &contexto);
            } else {
                escenario->pintar(&contexto);
            }
        });
    }

    // 15-18.
    dibujarMesa(&contexto, true);
    dibujarBolas(listaBolas_, &contexto);
    for (const DibujableBola& d : listaBolas_)
        if (const auto* esfera = dynamic_cast<const BilliardsBallGfx*>(d.grafico);
            esfera && seDibuja(d) && esfera->visible)
            esfera->drawChalkMarks(&contexto);
    // While balls are placed by hand, the pocketed ones lie in a tray beside the table
    // (bandejaBolas), each drawn by its own graphic from a placed copy for this one draw: the
    // match's ball stays where it fell. The held ball (bolaElegida) keeps its place.
    const RackBolas* juegoBandeja = instantanea_.bolas ? instantanea_.bolas : juegoBolas();
    if (instantanea_.faseTurno == 9 && juegoBandeja && mesa_) {
        const double ancho = mesa_->ancho(), largo = mesa_->largo();
        for (BolaBandeja& b : bandejaBolas(*juegoBandeja, bolaElegida_, ancho, largo, mesa_->alturaBanda())) {
            if (b.indice >= dibujablesBolas_.size() || !dibujablesBolas_[b.indice]) continue;
            BilliardsBallGfx& grafico = *dibujablesBolas_[b.indice];
            const Bola* propia = grafico.bola;
            const bool visible = grafico.visible;
            grafico.bola = &b.bola;
            grafico.visible = true;
            grafico.pintar(&contexto);
            grafico.bola = propia;
            grafico.visible = visible;
        }
    }
    actualizarVecinosBolas();
    if (arreglarReflejos_) visitarArregloReflejos();

    // 19. One shadow blob under each ball, in list order.
    if (sombraBolas_ && mesa_) {
        for (std::size_t i = 0; i < listaBolas_.size(); ++i) {
            const DibujableBola& d = listaBolas_[i];
            if (!d.bola || d.oculta) continue;
            const std::optional<SombraBola> s = sombraBola(*d.bola, i, mesa_->ancho(), mesa_->largo());
            if (!s) continue;
            sombraBolas_->posicion = {s->x, s->y, s->altura};
            sombraBolas_->escala = s->escala;
            sombraBolas_->material.opacity = s->opacidad;
            sombraBolas_->dibujar(&contexto);
        }
    }

    // 20.
    for (DibujableBola& d : listaBolas_)
        if (seDibuja(d)) segundaPasadaBola(d);
}

void OGL::visitarArregloReflejos() {
    if (!arreglarReflejos_ || !juegoBolasGfx_) return;
    const unsigned profundidad = arreglarReflejos_->textures[0]->textureId;
    const unsigned posicion = arreglarReflejos_->textures[1]->textureId;
    juegoBolasGfx_->visitar([&](BilliardsBallGfx& g) {
        g.reflectionDepthTexture = profundidad;
        g.reflectionPosTexture = posicion;
    });
}

void OGL::pasadaReflejosBolas() {
    if (!arreglarReflejos_ || !arreglarReflejos_->target || !juegoBolasGfx_) return;
    const std::array<float, 16> vista = matrizVista();
    Matrix4f v;
    v.m = vista;
    Matrix4f camara;
    if (!invertMatrix4Checked(v, camara)) return;  // no camera yet: nothing to correct with
    ElementoJuegoGrafico* escenario = config_.disableBackground ? nullptr : graficoEscenario();
    Escena* escena = escenario ? dynamic_cast<Escena*>(escenario->getEscena()) : nullptr;
    arreglarReflejos_->renderBallPass(vista, camara.m, rotacionCamara(camara.m), *juegoBolasGfx_, escena);
}

void OGL::dibujarProfundidad() {
    const PublishedCamera& camara = publishedCamera();
    ContextoDibujo contexto(camara.rotation.data());
    if (instantanea_.taco) drawCue(instantanea_.taco.get(), camara.rotation.data(), false);
    if (mesa_ && mesa_->gfxCargado()) mesa_->pintar(&contexto);
    if (ElementoJuegoGrafico* escenario = graficoEscenario())
        conElevacionEscenario(alturaMesa(), [&] { escenario->pintar(&contexto); });
    dibujarBolas(listaBolas_, &contexto);
}

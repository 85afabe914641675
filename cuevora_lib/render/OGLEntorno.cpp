// The environment maps of the reflecting objects, made at table load: the scene rendered into
// the six faces of a cube map from the object's place and blurred across the face edges as much
// as the material is dull; and the lit cloth colour, measured once per table with the same face
// renderer.
#include "render/OGL.h"

#include "foundation/ContextoDibujo.h"
#include "foundation/ElementoJuegoGrafico.h"
#include "physics/Bola.h"
#include "physics/Flecha.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "physics/Taco.h"
#include "render/BilliardsBallsetGfx.h"
#include "render/EscenarioPartida.h"
#include "render/FrameBufferObject.h"
#include "render/FuncionesFbo.h"
#include "render/PostFX.h"
#include "render/TexturaGL.h"
#include "scene/ShaderInfo.h"
#include "scene/TextureStage.h"
#include "scene/Texturas.h"
#include "scenegfx/Escena.h"
#include "scenegfx/ObjetoDinamico.h"
#include "scenegfx/Objeto3d.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {

/// Draws `elemento` whole, or list by list without `excluida` when `porListas` is set.
void dibujarElemento(ElementoJuegoGrafico& elemento, const ListaLod* excluida, bool porListas, const Vector3d& punto,
                     ContextoDibujo* contexto) {
    auto* escena = porListas ? dynamic_cast<Escena*>(elemento.getEscena()) : nullptr;
    if (!escena) {
        elemento.pintar(contexto);
        return;
    }
    for (const std::shared_ptr<ListaLod>& lista : escena->listas())
        if (lista && lista.get() != excluida) escena->dibujarListaLod(lista->entradas, {punto.x, punto.y, punto.z}, contexto);
}

bool tieneEtapaReflejo(const Material3D& material) {
    const auto& etapas = material.getTextureStages();
    return std::any_of(etapas.begin(), etapas.end(),
                       [](const std::shared_ptr<TextureStage>& e) { return e && e->kind == TextureStage::kReflection; });
}

/// Sets the float uniform `nombre` of `programa` with it in use (nothing while a forced program
/// is set or the program lacks the name).
void fijarUniforme(const ShaderProgram& programa, const char* nombre, float valor) {
    if (!programa.use()) return;
    const GLint lugar = glGetUniformLocation(static_cast<GLuint>(programa.getId()), nombre);
    if (lugar != -1) glUniform1f(lugar, valor);
    glUseProgram(0);
}

void fijarUniformeEntero(const ShaderProgram& programa, const char* nombre, int valor) {
    if (!programa.use()) return;
    const GLint lugar = glGetUniformLocation(static_cast<GLuint>(programa.getId()), nombre);
    if (lugar != -1) glUniform1i(lugar, valor);
    glUseProgram(0);
}

}  // namespace

void OGL::orientarCaraCubo(std::int32_t cara) {
    switch (cara) {
        case 1:
            glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
            glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
            break;
        case 2:
            glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
            glRotatef(270.0f, 0.0f, 0.0f, 1.0f);
            break;
        case 4:
            glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
            break;
        case 5:
            glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
            break;
        case 6:
            glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
            glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
            break;
        default:  // 3: straight down
            break;
    }
}

void OGL::renderCubeFace(const ListaLod* excluida, const Vector3d& posicion, std::int32_t cara, std::uint8_t mascara) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    orientarCaraCubo(cara);
    glTranslated(-posicion.x, -posicion.y, -posicion.z);
    positionLights();
    const bool porListas = (mascara & 0x80u) != 0;
    ContextoDibujo contexto;
    if ((mascara & 0x01u) == 0) dibujarMesaCara(excluida, porListas, posicion, &contexto);
    if ((mascara & 0x02u) == 0) {
        if (ElementoJuegoGrafico* escenario = graficoEscenario()) {
            glPushMatrix();
            glTranslated(0.0, 0.0, kAlturaSueloEscenario - alturaMesa());
            dibujarElemento(*escenario, excluida, porListas, posicion, &contexto);
            glPopMatrix();
        }
    }
    if ((mascara & 0x20u) == 0)
        for (const DibujableBola& d : listaBolas_)
            if (d.bola && d.grafico && d.bola->present && !d.bola->offTable && !d.oculta) d.grafico->pintar(&contexto);
    if ((mascara & 0x40u) == 0 && sombraBolas_ && !listaBolas_.empty() && listaBolas_.front().bola) {
        sombraBolas_->posicion = {0.0f, 0.0f, static_cast<float>(0.98 * listaBolas_.front().bola->radius)};
        sombraBolas_->escala = 0.056f;
        sombraBolas_->dibujar(&contexto);
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_CULL_FACE);
}

void OGL::dibujarMesaCara(const ListaLod* excluida, bool porListas, const Vector3d& punto, ContextoDibujo* contexto) {
    if (mesa_ && mesa_->gfxCargado()) dibujarElemento(*mesa_, excluida, porListas, punto, contexto);
}

void OGL::measureClothColor() {
    if (!objetivoFrame_) return;
    // 1-2. The table seen straight down from 0.25 above its centre, 128 pixels square.
    TexturaGL vista, punto;
    vista.create(128, 128, GL_RGBA16F, GL_RGBA, GL_FLOAT, nullptr);
    punto.create(1, 1, GL_RGBA16F, GL_RGBA, GL_FLOAT, nullptr);
    setViewportPerspective(128, 128, 25.0f, 0.01f);
    const SimpleTextureInterface* objetivo[1] = {&vista};
    objetivoFrame_->bindTextures(objetivo, 1);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderCubeFace(nullptr, {0.0, 0.0, 0.25}, 3, 0xFEu);

    // 4. Averaged onto one pixel and read back.
    {
        FrameBufferObject unPixel(-1, 0, 0);
        const SimpleTextureInterface* destino[1] = {&punto};
        unPixel.bindTextures(destino, 1);
        blitFramebuffer(*objetivoFrame_, unPixel, 128, 128, 1, 1);
        fbo_->bindFramebuffer(fbo_->readFramebuffer, unPixel.framebuffer);
        std::array<float, 4> color{};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, color.data());
        colorTelaMedido_ = color;
        unPixel.release();
    }

    // 5. The define, the window's view back, and the temporaries go.
    ShaderInfo::setDefineVec3("CLOTH_COLOR_ILUM", colorTelaMedido_[0], colorTelaMedido_[1], colorTelaMedido_[2]);
    objetivoFrame_->soltarColores();
    objetivoFrame_->unbind();
    enlazarFrameBufferPantalla();
    setViewportPerspective(config_.current.width, config_.current.height, campoVisionCamaraActiva(), 0.01f);
    texturasTemporales_ = {static_cast<unsigned>(vista.getTextureId()), static_cast<unsigned>(punto.getTextureId())};
}

// ---- environment maps ----------------------------------------------------------------------------

std::int32_t OGL::blurPassesForGloss(double gloss) {
    if (!std::isfinite(gloss)) return 0;
    return static_cast<std::int32_t>(std::trunc(std::clamp(20.0 - gloss * 20.0, 0.0, 20.0)));
}

std::int32_t OGL::blurPassesForDirt(std::int32_t suciedad) {
    const double f = static_cast<double>(suciedad) * 0.068;
    return static_cast<std::int32_t>(std::trunc(std::clamp(f * f * f, 0.0, 19.0))) + 1;
}

void OGL::drawCubeFaceQuad(const SimpleTextureInterface& textura, float x, float y, float lado,
                           const std::array<std::array<float, 2>, 4>& coordenadas) {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(std::max(textura.getTextureId(), 0)));
    const std::array<std::array<float, 2>, 4> esquinas{{{x, y}, {x + lado, y}, {x + lado, y + lado}, {x, y + lado}}};
    glBegin(GL_QUADS);
    for (std::size_t i = 0; i < 4; ++i) {
        glTexCoord2f(coordenadas[i][0], coordenadas[i][1]);
        glVertex2f(esquinas[i][0], esquinas[i][1]);
    }
    glEnd();
}

void OGL::blurCubeFaces(const std::array<const SimpleTextureInterface*, 6>& caras, std::int32_t cara, std::int32_t lado,
                        std::int32_t margen) {
    if (cara < 1 || cara > 6 || lado < 1) return;
    margen = margen < 0 ? lado : std::min(margen, lado);
    const DisposicionCara d = cubeCrossFaceLayout(cara);
    const float b = static_cast<float>(lado);
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, lado + 2 * margen, lado + 2 * margen);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const double desde = lado - margen, hasta = 2 * lado + margen;
    glOrtho(desde, hasta, desde, hasta, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (const SimpleTextureInterface* centro = caras[static_cast<std::size_t>(cara - 1)])
        drawCubeFaceQuad(*centro, b, b, b, coordenadasGiradas(0));
    // Above, right, below, left.
    static constexpr std::array<std::array<float, 2>, 4> celdas{{{1, 2}, {2, 1}, {1, 0}, {0, 1}}};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::int32_t vecina = d.vecinas[i];
        if (vecina < 1 || vecina > 6 || !caras[static_cast<std::size_t>(vecina - 1)]) continue;
        drawCubeFaceQuad(*caras[static_cast<std::size_t>(vecina - 1)], celdas[i][0] * b, celdas[i][1] * b, b,
                         coordenadasGiradas(d.giros[i]));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

bool OGL::renderEnvironmentMap(const ListaLod* excluida, Material3D& material, const Vector3d& posicion,
                               std::uint8_t mascara, std::int32_t pasadas) {
    quadsDifuminado_ = 0;
    const int b = material.reflectionCubeSize;
    if (!objetivoFrame_ || b < 1 || !tieneEtapaReflejo(material)) return false;
    const int pasos = 2 * std::clamp(pasadas, 0, 20);

    // 1. Six faces and, when there is blurring to do, two crosses: the centre face and as much
    // of its neighbours around it as the blur reaches into it. Each pass reads two texels to
    // either side along its axis, so after the passes along one axis the texels within twice
    // their number of the cross's edge are the only ones the edge has changed; that is `pasos`
    // texels, and the centre starts beyond them. (A full cross would be nine faces.)
    // They are read as colours, by the fixed pipeline too: no depth comparison.
    const auto crear = [](TexturaGL& t, int lado) {
        t.create(lado, lado, GL_RGBA16F, GL_RGBA, GL_FLOAT, nullptr);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t.getTextureId()));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        glBindTexture(GL_TEXTURE_2D, 0);
    };
    std::array<TexturaGL, 6> caras;
    for (TexturaGL& t : caras) crear(t, b);
    const int margen = std::min(b, pasos + 2);
    const int cruz = b + 2 * margen;
    std::array<TexturaGL, 2> cruces;
    if (pasos > 0)
        for (TexturaGL& t : cruces) crear(t, cruz);

    // 2-4. The faces, each copied into the map as it is.
    setViewportPerspective(b, b, 90.0f, 0.01f);
    if (pasos > 0) {
        fijarUniforme(verticalBlurProgram(), "blur", static_cast<float>(cruz));
        fijarUniforme(horizontalBlurProgram(), "blur", static_cast<float>(cruz));
    }
    for (std::int32_t g = 1; g <= 6; ++g) {
        const SimpleTextureInterface* objetivo[1] = {&caras[static_cast<std::size_t>(g - 1)]};
        objetivoFrame_->bindTextures(objetivo, 1);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderCubeFace(excluida, posicion, g, static_cast<std::uint8_t>(mascara | 0x20u));
        createCubeMapFromFramebuffer(material, g);
    }

    // 5. Each face blurred together with its neighbours, so that the blur runs over the edges;
    // its centre ninth goes back into the map.
    if (pasos > 0) {
        std::array<const SimpleTextureInterface*, 6> fuentes{};
        for (std::size_t i = 0; i < 6; ++i) fuentes[i] = &caras[i];
        const int programas[2] = {verticalBlurProgram().getId(), horizontalBlurProgram().getId()};
        for (std::int32_t o = 1; o <= 6; ++o) {
            const SimpleTextureInterface* cruzA[1] = {&cruces[0]};
            objetivoFrame_->bindTextures(cruzA, 1);
            blurCubeFaces(fuentes, o, b, margen);
            std::size_t escrita = 0;
            for (int k = 0; k < pasos; ++k) {
                const std::size_t destino = 1 - escrita;
                const SimpleTextureInterface* objetivo[1] = {&cruces[destino]};
                objetivoFrame_->bindTextures(objetivo, 1);
                drawFullscreenPass(cruz, cruz, programas[k % 2], {&cruces[escrita]});
                escrita = destino;
                ++quadsDifuminado_;
            }
            // The centre is drawn into the other cross, never into the one it is read from.
            const SimpleTextureInterface* otra[1] = {&cruces[1 - escrita]};
            objetivoFrame_->bindTextures(otra, 1);
            glViewport(0, 0, b, b);
            glUseProgram(0);
            glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
            glDisable(GL_BLEND);
            glDisable(GL_LIGHTING);
            glActiveTexture(GL_TEXTURE0);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            drawCentre(cruces[escrita], margen);
            glPopAttrib();
            createCubeMapFromFramebuffer(material, o);
        }
    }

    // 6. The window's view back; the temporaries go with this scope, let go by the frame
    // target first (an attached texture outlives its deletion).
    objetivoFrame_->soltarColores();
    objetivoFrame_->unbind();
    enlazarFrameBufferPantalla();
    setViewportPerspective(config_.current.width, config_.current.height, campoVisionCamaraActiva(), 0.01f);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    return true;
}

void OGL::updateEnvironmentMaps(const std::vector<ElementoJuegoGrafico*>& escenas, bool conBolas) {
    const int luces = escenarioPartida_ ? static_cast<int>(escenarioPartida_->luces().size()) : 0;
    for (ElementoJuegoGrafico* elemento : escenas) {
        if (!elemento || !elemento->gfxCargado()) continue;
        auto* escena = dynamic_cast<Escena*>(elemento->getEscena());
        if (!escena) continue;
        for (const std::shared_ptr<ListaLod>& lista : escena->listas()) {
            if (!lista) continue;
            bool grupoHecho = false;
            for (const ListaLod::Entrada& entrada : lista->entradas) {
                Objeto3d* objeto = entrada.objeto;
                if (!objeto) continue;
                fijarUniformeEntero(objeto->material.program, "numLights", luces);
                if (!tieneEtapaReflejo(objeto->material)) continue;
                Vector3d posicion;
                std::uint8_t mascara = 0xA0u;
                if (lista->grupoReflejo > 0) {
                    // The list's drawables share their group's map: it is made once.
                    if (grupoHecho) continue;
                    grupoHecho = true;
                    const GrupoReflejo* grupo = nullptr;
                    for (const GrupoReflejo& g : escena->gruposReflejo())
                        if (g.id == lista->grupoReflejo) grupo = &g;
                    if (!grupo) continue;
                    posicion = {grupo->centro[0], grupo->centro[1], grupo->centro[2]};
                    mascara = static_cast<std::uint8_t>(grupo->mascaraIgnorar | 0x20u);
                } else {
                    const Objeto3d::Esfera& esfera = objeto->esferaEnvolvente();
                    posicion = {esfera.centro[0], esfera.centro[1], esfera.centro[2] + 0.02};
                }
                renderEnvironmentMap(lista.get(), objeto->material, posicion, mascara,
                                     blurPassesForGloss(objeto->material.gloss));
                bombear();
            }
        }
    }

    // The balls: one map from just above the cue ball's height at the table's centre, shared.
    const RackBolas* juego = juegoBolas();
    if (!conBolas || !juego || juego->balls.empty() || !juegoBolasGfx_) return;
    const auto& graficos = juegoBolasGfx_->graficos();
    if (graficos.empty() || !graficos.front()) return;
    const auto asegurarEtapa = [](Material3D& material) {
        if (tieneEtapaReflejo(material)) return;
        int unidad = 1;
        for (const auto& e : material.getTextureStages()) unidad = std::max(unidad, e->unit + 1);
        material.addTextureStage(std::make_shared<TextureStage>(unidad, TextureStage::kReflection, 1, "envMap", -1, 1.0f));
    };
    // The materials of a ball graphic's last level of detail: its model's, or its own sphere's.
    const auto ultimoNivel = [&asegurarEtapa](BilliardsBallGfx& grafico) {
        std::vector<Material3D*> materiales;
        if (auto* escena = dynamic_cast<Escena*>(grafico.getEscena()); escena && !grafico.gfxPath.empty())
            for (const std::shared_ptr<ListaLod>& lista : escena->listas())
                if (lista && !lista->entradas.empty() && lista->entradas.back().objeto)
                    materiales.push_back(&lista->entradas.back().objeto->material);
        if (materiales.empty()) {
            asegurarEtapa(grafico.material);
            materiales.push_back(&grafico.material);
        }
        return materiales;
    };
    Material3D& primero = *ultimoNivel(*graficos.front()).front();
    const Vector3d centro{0.0, 0.0, juego->balls.front().radius + 0.01};
    if (!renderEnvironmentMap(nullptr, primero, centro, 0xA0u, blurPassesForDirt(juego->dirtLevel))) return;
    bombear();
    for (const auto& grafico : graficos) {
        if (!grafico) continue;
        for (Material3D* material : ultimoNivel(*grafico))
            if (material != &primero) material->shareCubeMapFrom(primero);
    }
}

void OGL::collectReflectiveObjects() {
    std::vector<ElementoJuegoGrafico*> escenas;
    if (mesa_) escenas.push_back(mesa_);
    if (ElementoJuegoGrafico* escenario = graficoEscenario()) escenas.push_back(escenario);
    for (Taco* taco : currentCues()) {
        if (Porra* porra = taco->getPorra()) escenas.push_back(porra);
        if (Flecha* flecha = taco->getFlecha()) escenas.push_back(flecha);
    }
    updateEnvironmentMaps(escenas, true);
}

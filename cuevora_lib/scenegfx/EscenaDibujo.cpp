// Drawing a loaded scene: the level-of-detail choice, the passes with and without materials,
// frustum culling, the queries other parts make, the reflection groups' cube maps and the
// release of everything the scene made.
#include "scenegfx/Escena.h"

#include "foundation/ContextoDibujo.h"
#include "foundation/Matrix4f.h"
#include "foundation/Vector3d.h"
#include "scene/Luz.h"
#include "scene/Texturas.h"
#include "scenegfx/Objeto3d.h"

#include <GL/glew.h>

#include <algorithm>
#include <set>
#include <stdexcept>

std::array<double, 3>& posicionCamaraLod() {
    static std::array<double, 3> posicion{};
    return posicion;
}

float& factorDistanciaLod() {
    static float factor = 1.0f;
    return factor;
}

void createReflectionCubeMap(GrupoReflejo& grupo, int id, int tamano, const std::array<float, 3>& centro) {
    grupo.centro = centro;
    grupo.id = id;
    grupo.tamano = tamano;
    grupo.mascaraIgnorar = 0;
    grupo.cubeMap = -1;
    GLint mayor = 0;
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &mayor);
    // A face of no texels, or larger than the GL takes, makes no cube map.
    if (tamano <= 0 || tamano > mayor) throw std::runtime_error("Error creating cube map in reflection group");
    GLuint textura = 0;
    glGenTextures(1, &textura);
    if (textura == 0) throw std::runtime_error("Error creating cube map in reflection group");
    glBindTexture(GL_TEXTURE_CUBE_MAP, textura);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REFLECTION_MAP);
    const std::vector<float> ceros(static_cast<std::size_t>(tamano) * static_cast<std::size_t>(tamano) * 3, 0.0f);
    for (int cara = 0; cara < 6; ++cara) {
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(cara), 0, GL_RGB16F, tamano, tamano, 0, GL_RGB,
                     GL_FLOAT, ceros.data());
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    grupo.cubeMap = static_cast<int>(textura);
}

Objeto3d* Escena::seleccionarLod(int indice, const Vector3d* punto) {
    ListaLod* lista = listaLod(indice);
    if (lista == nullptr) return nullptr;
    const std::array<double, 3>& camara = posicionCamaraLod();
    const double factor = factorDistanciaLod();
    for (const ListaLod::Entrada& e : lista->entradas) {
        std::array<double, 3> p;
        if (punto != nullptr) {
            p = {punto->x, punto->y, punto->z};
        } else {
            const auto& c = e.objeto->centro();
            p = {c[0], c[1], c[2]};
        }
        const double dx = camara[0] - p[0], dy = camara[1] - p[1], dz = camara[2] - p[2];
        const double alcance = static_cast<double>(e.distancia) * factor;
        if (alcance * alcance >= dx * dx + dy * dy + dz * dz) return e.objeto;
    }
    return nullptr;
}

void Escena::dibujar(ContextoDibujo* contexto, const Vector3d* punto, bool saltarOpacos, bool saltarTransparentes) {
    const float* rotacion = contexto ? contexto->rotacionCamara : nullptr;
    Material3D* enlazado = nullptr;
    for (int i = 0; i < numListasLod(); ++i) {
        Objeto3d* objeto = seleccionarLod(i, punto);
        if (objeto == nullptr || !objeto->visible || !objeto->getMalla()) continue;
        const bool transparente = objeto->material.opacity < 1.0f && objeto->material.transparent;
        if (transparente ? saltarTransparentes : saltarOpacos) continue;
        if (!objeto->buffersCreados() && !objeto->prepararBuffers()) continue;
        if (enlazado == nullptr || enlazado->getIdentity() != objeto->material.getIdentity()) {
            if (enlazado != nullptr) enlazado->unbind();
            objeto->material.bind(rotacion);
            enlazado = &objeto->material;
        }
        objeto->material.bindCubeMaps();
        glPushMatrix();
        glMultMatrixf(objeto->getMatriz().data());
        objeto->dibujarVBO();
        glPopMatrix();
    }
    if (enlazado != nullptr) enlazado->unbind();
}

namespace {

// Draws every visible object of `objetos` with whatever program the caller bound.
void dibujarSinMaterial(const std::vector<std::shared_ptr<Objeto3d>>& objetos) {
    for (const auto& objeto : objetos) {
        if (!objeto->visible || !objeto->getMalla()) continue;
        if (!objeto->buffersCreados() && !objeto->prepararBuffers()) continue;
        glPushMatrix();
        glMultMatrixf(objeto->getMatriz().data());
        objeto->dibujarVBO();
        glPopMatrix();
    }
}

}  // namespace

void Escena::dibujarGeometria(int, int) { dibujarSinMaterial(objetos_); }

void Escena::dibujarSombras(ContextoDibujo*) { dibujarSinMaterial(sombras_); }

void Escena::dibujarListaLod(const std::vector<ListaLod::Entrada>& entradas, const std::array<double, 3>& punto,
                             ContextoDibujo* contexto) {
    for (const ListaLod::Entrada& e : entradas) {
        const auto& c = e.objeto->centro();
        const double dx = punto[0] - c[0], dy = punto[1] - c[1], dz = punto[2] - c[2];
        const double d = e.distancia;
        if (d * d >= dx * dx + dy * dy + dz * dz) e.objeto->dibujar(contexto);
    }
}

void Escena::recortarFrustum(const PlanosFrustum& planos) {
    for (const auto& objeto : objetos_) {
        if (!objeto->getMalla()) continue;
        const Objeto3d::Esfera& esfera = objeto->esferaEnvolvente();
        bool visible = true;
        for (const PlanoFrustum& p : planos) {
            if (p[0] * esfera.centro[0] + p[1] * esfera.centro[1] + p[2] * esfera.centro[2] + p[3] <= -esfera.radio) {
                visible = false;
                break;
            }
        }
        objeto->visible = visible;
    }
}

void Escena::paraCadaObjeto(const std::function<void(Objeto3d&)>& visitar) const {
    for (const auto& lista : listas_) {
        for (const ListaLod::Entrada& e : lista->entradas) visitar(*e.objeto);
    }
}

void Escena::paraCadaObjeto(const std::function<void(const Matrix4f& modelo, int programa)>& visitar) const {
    paraCadaObjeto([&visitar](Objeto3d& objeto) {
        Matrix4f modelo;
        modelo.m = objeto.getMatriz();
        const int programa = objeto.material.program.getId();
        visitar(modelo, programa > 0 ? programa : -1);
    });
}

std::vector<GrupoObjetosEscena> Escena::gruposObjetos() const {
    std::vector<GrupoObjetosEscena> grupos;
    grupos.reserve(listas_.size());
    for (const auto& lista : listas_) {
        GrupoObjetosEscena g{lista->nombre, {}};
        for (const ListaLod::Entrada& e : lista->entradas)
            if (e.objeto) g.objetos.push_back(e.objeto);
        grupos.push_back(std::move(g));
    }
    return grupos;
}

std::vector<ListaLod*> Escena::buscarObjetosCushion() const {
    std::vector<ListaLod*> encontradas;
    for (const auto& lista : listas_) {
        if (lista->nombre.find("cushion_gfx") != std::string::npos) encontradas.push_back(lista.get());
    }
    return encontradas;
}

ListaLod* Escena::listaLod(int indice) const {
    if (listas_.empty()) return nullptr;
    return listas_[static_cast<std::size_t>(std::clamp(indice, 0, numListasLod() - 1))].get();
}

GrupoReflejo& Escena::getReflectionGroup(int id) {
    if (id < 1) throw std::runtime_error("Reflection group id out of bounds");
    // Ids need not follow the groups' positions: the group at id - 1 is tried first, then all.
    if (static_cast<std::size_t>(id) <= grupos_.size() && grupos_[static_cast<std::size_t>(id - 1)].id == id) {
        return grupos_[static_cast<std::size_t>(id - 1)];
    }
    for (GrupoReflejo& g : grupos_) {
        if (g.id == id) return g;
    }
    throw std::runtime_error("Reflection group id '" + std::to_string(id) + "' not found");
}

void Escena::liberar() {
    if (!propietaria_) {
        // A copy forgets what it shares with its source; the source releases it.
        grupos_.clear();
        listas_.clear();
        objetos_.clear();
        luces_.clear();
        cache_.clear();
        sombras_.clear();
        superficies_ = std::make_shared<SuperficiesEscena>();
        propietaria_ = true;
        return;
    }
    std::set<int> cubos;
    for (GrupoReflejo& g : grupos_) {
        if (g.cubeMap != -1) {
            const GLuint t = static_cast<GLuint>(g.cubeMap);
            glDeleteTextures(1, &t);
            cubos.insert(g.cubeMap);
        }
    }
    grupos_.clear();
    listas_.clear();

    // Materials copied from one another share stages and programs: each stage releases its
    // texture once (a released stage holds none) and each program is deleted once. The groups'
    // cube maps were deleted above.
    std::set<int> programas;
    const auto soltar = [&](Material3D& material) {
        for (const auto& etapa : material.getTextureStages()) {
            if (cubos.count(etapa->textureName) != 0) etapa->textureName = -1;
        }
        const int programa = material.program.getId();
        if (programa != 0 && !programas.insert(programa).second) material.program = ShaderProgram();
    };
    const auto liberarObjetos = [&](std::vector<std::shared_ptr<Objeto3d>>& lista) {
        for (const auto& objeto : lista) {
            soltar(objeto->material);
            objeto->liberar();
        }
        lista.clear();
    };
    liberarObjetos(objetos_);
    luces_.clear();
    for (MaterialCacheado& c : cache_) {
        soltar(c.material);
        c.material.removeTextureStage(-1);
        c.material.program.release();
    }
    cache_.clear();
    superficies_->liberar();
    liberarObjetos(sombras_);
}

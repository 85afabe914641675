#include "scenegfx/Objeto3d.h"

#include "foundation/ContextoDibujo.h"
#include "foundation/RegistroPrograma.h"
#include "platform/Paths.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

using Punto = Objeto3d::Punto;

Punto restar(const Punto& a, const Punto& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float punto(const Punto& a, const Punto& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// x' = M v with w = 1, OpenGL element order.
Punto transformar(const Objeto3d::Matriz& m, const Punto& v) {
    return {m[0] * v[0] + m[4] * v[1] + m[8] * v[2] + m[12], m[1] * v[0] + m[5] * v[1] + m[9] * v[2] + m[13],
            m[2] * v[0] + m[6] * v[1] + m[10] * v[2] + m[14]};
}

int crearBuffer(const void* datos, std::size_t bytes) {
    GLuint nombre = 0;
    glGenBuffers(1, &nombre);
    glBindBuffer(GL_ARRAY_BUFFER, nombre);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), datos, GL_STATIC_DRAW);
    return static_cast<int>(nombre);
}

void borrarBuffer(int& nombre) {
    if (nombre == -1) return;
    const GLuint n = static_cast<GLuint>(nombre);
    glDeleteBuffers(1, &n);
    nombre = -1;
}

std::vector<std::string> leerEsqueleto() {
    std::vector<std::string> nombres;
    std::FILE* archivo = platform::openFile("../data/common/skeleton.txt", "r");
    if (archivo == nullptr) return nombres;
    char linea[256];
    while (std::fgets(linea, sizeof linea, archivo) != nullptr) {
        std::string nombre = linea;
        while (!nombre.empty() && (nombre.back() == '\n' || nombre.back() == '\r' || nombre.back() == ' ')) nombre.pop_back();
        if (!nombre.empty()) nombres.push_back(nombre);
    }
    std::fclose(archivo);
    return nombres;
}

}  // namespace

const std::vector<std::string>& nombresArticulaciones() {
    static const std::vector<std::string> nombres = leerEsqueleto();
    return nombres;
}

Objeto3d::Objeto3d(std::shared_ptr<Malla3D> malla, std::string nombreObjeto)
    : nombre(std::move(nombreObjeto)), malla_(std::move(malla)) {}

Objeto3d::Objeto3d(const Objeto3d& otro)
    : ObjetoEscena(),
      material(otro.material),
      gruposVertice(otro.gruposVertice),
      nombre(otro.nombre),
      visible(otro.visible),
      malla_(otro.malla_),
      transformacion_(otro.transformacion_),
      prestado_(true),
      buffersCreados_(otro.buffersCreados_),
      buffersFallidos_(otro.buffersFallidos_),
      numVertices_(otro.numVertices_),
      bufferPosiciones_(otro.bufferPosiciones_),
      bufferNormales_(otro.bufferNormales_),
      bufferTangentes_(otro.bufferTangentes_),
      bufferPesos_(otro.bufferPesos_),
      bufferArticulaciones_(otro.bufferArticulaciones_),
      buffersCoordenadas_(otro.buffersCoordenadas_),
      atributoTangente_(otro.atributoTangente_),
      atributoPesos_(otro.atributoPesos_),
      atributoArticulaciones_(otro.atributoArticulaciones_),
      esfera_(otro.esfera_),
      esferaCaducada_(otro.esferaCaducada_),
      centro_(otro.centro_),
      centroCaducado_(otro.centroCaducado_) {}

Objeto3d::~Objeto3d() = default;

void Objeto3d::liberar() {
    if (prestado_) {
        // The stages, the program and the buffers belong to the object this one was copied from.
        material = Material3D(material.transparent);
    } else {
        material.removeTextureStage(-1);
        material.program.release();
        if (malla_) {
            malla_->caras.clear();
            malla_->capasUV.clear();
            malla_->aristas.clear();
        }
    }
    malla_.reset();
    borrarBuffers();
    buffersCreados_ = false;
    buffersFallidos_ = false;
    esferaCaducada_ = true;
    centroCaducado_ = true;
}

void Objeto3d::borrarBuffers() {
    if (prestado_) {
        bufferPosiciones_ = bufferNormales_ = bufferTangentes_ = bufferPesos_ = bufferArticulaciones_ = -1;
    } else {
        borrarBuffer(bufferPosiciones_);
        borrarBuffer(bufferNormales_);
        borrarBuffer(bufferTangentes_);
        borrarBuffer(bufferPesos_);
        borrarBuffer(bufferArticulaciones_);
        for (int& b : buffersCoordenadas_) borrarBuffer(b);
    }
    buffersCoordenadas_.clear();
    numVertices_ = 0;
}

void Objeto3d::setMatriz(const Matriz& matriz) {
    transformacion_ = matriz;
    centroCaducado_ = true;
    esferaCaducada_ = true;
}

const Objeto3d::Punto& Objeto3d::centro() {
    if (centroCaducado_ && malla_) {
        centro_ = transformar(transformacion_, malla_->centro());
        centroCaducado_ = false;
    }
    return centro_;
}

const Objeto3d::Esfera& Objeto3d::esferaEnvolvente() {
    if (esferaCaducada_ && malla_) {
        esfera_.centro = centro();
        const Matriz& m = transformacion_;
        float mayor = 0.0f;
        for (int c = 0; c < 3; ++c) {
            const float l = m[4 * c] * m[4 * c] + m[4 * c + 1] * m[4 * c + 1] + m[4 * c + 2] * m[4 * c + 2] +
                            m[4 * c + 3] * m[4 * c + 3];
            mayor = std::max(mayor, l);
        }
        esfera_.radio = malla_->radioEsfera() * std::sqrt(mayor);
        esferaCaducada_ = false;
    }
    return esfera_;
}

int Objeto3d::numeroCapaUV(const std::string& nombreCapa) const {
    if (!malla_) return 0;
    for (const GmtObj::CapaUV& capa : malla_->capasUV) {
        if (capa.nombre == nombreCapa) return capa.canal;
    }
    return 0;
}

std::array<Objeto3d::Punto, 3> Objeto3d::calcularTangentes(const Malla3D& malla, const GmtObj::Cara& cara) {
    std::array<Punto, 3> tangentes{};
    if (cara.carasTextura.empty()) return tangentes;
    const std::size_t capa = cara.carasTextura.size() >= 2 && malla.capasUV.size() >= 2 ? 1 : 0;
    if (capa >= malla.capasUV.size()) return tangentes;
    const auto& triple = cara.carasTextura[capa];
    const auto& uv = malla.capasUV[capa].coordenadas;
    const auto& v = malla.vertices();
    const Punto& a = v[static_cast<std::size_t>(cara.vertices[0])];
    const Punto& b = v[static_cast<std::size_t>(cara.vertices[1])];
    const Punto& c = v[static_cast<std::size_t>(cara.vertices[2])];
    const auto& ta = uv[static_cast<std::size_t>(triple[0])];
    const auto& tb = uv[static_cast<std::size_t>(triple[1])];
    const auto& tc = uv[static_cast<std::size_t>(triple[2])];
    const float r = 1.0f / ((tb[0] - ta[0]) * (tc[1] - ta[1]) - (tc[0] - ta[0]) * (tb[1] - ta[1]));
    const Punto ab = restar(b, a), ac = restar(c, a);
    Punto t;
    for (int i = 0; i < 3; ++i) t[i] = (ab[i] * (tc[1] - ta[1]) - ac[i] * (tb[1] - ta[1])) * r;
    for (int k = 0; k < 3; ++k) {
        const Punto& n = cara.normales[static_cast<std::size_t>(k)];
        const float nt = punto(n, t);
        Punto tk{t[0] - n[0] * nt, t[1] - n[1] * nt, t[2] - n[2] * nt};
        const float largo = std::sqrt(punto(tk, tk));
        // A degenerate texture mapping gives no tangent rather than an infinite one.
        if (largo > 0.0f && std::isfinite(largo)) {
            tangentes[static_cast<std::size_t>(k)] = {tk[0] / largo, tk[1] / largo, tk[2] / largo};
        }
    }
    return tangentes;
}

bool Objeto3d::indicesValidos() const {
    const Malla3D& m = *malla_;
    const auto vertices = static_cast<std::int64_t>(m.vertices().size());
    for (const GmtObj::Cara& cara : m.caras) {
        for (std::int32_t v : cara.vertices) {
            if (v < 0 || v >= vertices) return false;
        }
        if (cara.carasTextura.size() > m.capasUV.size()) return false;
        for (std::size_t n = 0; n < cara.carasTextura.size(); ++n) {
            const auto coordenadas = static_cast<std::int64_t>(m.capasUV[n].coordenadas.size());
            for (std::int32_t t : cara.carasTextura[n]) {
                if (t < 0 || t >= coordenadas) return false;
            }
        }
    }
    for (const auto& [v, grupos] : gruposVertice) {
        if (v < 0 || v >= vertices) return false;
    }
    return true;
}

bool Objeto3d::prepararBuffers() {
    if (buffersCreados_) return true;
    if (!malla_ || buffersFallidos_) return false;
    if (!indicesValidos()) {
        buffersFallidos_ = true;
        anotarDiagnostico(std::string("Object ") + nombre + " holds an index outside its lists; it is not drawn");
        return false;
    }
    // Transparent faces are drawn farthest from the mesh origin first, opaque ones nearest first.
    const auto& v = malla_->vertices();
    const auto clave = [&v](const GmtObj::Cara& c) {
        float s = 0.0f;
        for (std::int32_t i : c.vertices) {
            const Punto& p = v[static_cast<std::size_t>(i)];
            s += punto(p, p);
        }
        return s / 3.0f;
    };
    std::vector<std::pair<float, std::size_t>> orden;
    orden.reserve(malla_->caras.size());
    for (std::size_t i = 0; i < malla_->caras.size(); ++i) orden.emplace_back(clave(malla_->caras[i]), i);
    if (material.transparent) {
        std::sort(orden.begin(), orden.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    } else {
        std::sort(orden.begin(), orden.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    std::vector<GmtObj::Cara> ordenadas;
    ordenadas.reserve(orden.size());
    for (const auto& [k, i] : orden) ordenadas.push_back(std::move(malla_->caras[i]));
    malla_->caras = std::move(ordenadas);
    return crearVBOs();
}

bool Objeto3d::crearVBOs() {
    const Malla3D& m = *malla_;
    const auto& v = m.vertices();
    const std::size_t n = m.caras.size() * 3;
    std::vector<float> posiciones, normales, tangentes;
    posiciones.reserve(n * 3);
    normales.reserve(n * 3);
    tangentes.reserve(n * 3);
    for (const GmtObj::Cara& cara : m.caras) {
        const auto t = calcularTangentes(m, cara);
        for (int k = 0; k < 3; ++k) {
            const Punto& p = v[static_cast<std::size_t>(cara.vertices[static_cast<std::size_t>(k)])];
            posiciones.insert(posiciones.end(), p.begin(), p.end());
            const auto& nk = cara.normales[static_cast<std::size_t>(k)];
            normales.insert(normales.end(), nk.begin(), nk.end());
            tangentes.insert(tangentes.end(), t[static_cast<std::size_t>(k)].begin(), t[static_cast<std::size_t>(k)].end());
        }
    }
    numVertices_ = static_cast<int>(n);
    bufferPosiciones_ = crearBuffer(posiciones.data(), posiciones.size() * sizeof(float));
    bufferNormales_ = crearBuffer(normales.data(), normales.size() * sizeof(float));
    bufferTangentes_ = crearBuffer(tangentes.data(), tangentes.size() * sizeof(float));

    if (!gruposVertice.empty()) {
        const std::vector<std::string>& articulaciones = nombresArticulaciones();
        std::vector<float> pesos;
        std::vector<std::int32_t> indices;
        pesos.reserve(n * 4);
        indices.reserve(n * 4);
        for (const GmtObj::Cara& cara : m.caras) {
            for (std::int32_t vertice : cara.vertices) {
                std::array<float, 4> p{};
                std::array<std::int32_t, 4> j{};
                const auto grupos = gruposVertice.find(vertice);
                if (grupos != gruposVertice.end()) {
                    for (std::size_t g = 0; g < grupos->second.size() && g < 4; ++g) {
                        const auto it = std::find(articulaciones.begin(), articulaciones.end(), *grupos->second[g].nombre);
                        if (it == articulaciones.end()) continue;
                        j[g] = static_cast<std::int32_t>(it - articulaciones.begin());
                        p[g] = grupos->second[g].peso;
                    }
                }
                pesos.insert(pesos.end(), p.begin(), p.end());
                indices.insert(indices.end(), j.begin(), j.end());
            }
        }
        bufferPesos_ = crearBuffer(pesos.data(), pesos.size() * sizeof(float));
        bufferArticulaciones_ = crearBuffer(indices.data(), indices.size() * sizeof(std::int32_t));
    }

    // Texture-coordinate sets follow the program's 2D samplers: sampler i reads set u - 1 from
    // the mesh layer that the material's i-th stage names.
    const auto& descripciones = material.program.getStageDescriptions();
    const auto& etapas = material.getTextureStages();
    for (std::size_t i = 0; i < descripciones.size(); ++i) {
        const TextureStageDescription& d = descripciones[i];
        if (d.samplerType != TextureStageDescription::kSampler2D || d.uvLayer < 1) continue;
        const auto u = static_cast<std::size_t>(d.uvLayer);
        if (buffersCoordenadas_.size() < u) buffersCoordenadas_.resize(u, -1);
        if (i >= etapas.size() || buffersCoordenadas_[u - 1] != -1) continue;
        const int canal = numeroCapaUV(etapas[i]->uvLayerName);
        std::size_t capa = m.capasUV.size();
        for (std::size_t c = 0; c < m.capasUV.size(); ++c) {
            if (canal != 0 && m.capasUV[c].canal == canal) {
                capa = c;
                break;
            }
        }
        if (capa == m.capasUV.size()) continue;
        std::vector<float> coordenadas;
        coordenadas.reserve(n * 2);
        for (const GmtObj::Cara& cara : m.caras) {
            for (std::size_t k = 0; k < 3; ++k) {
                std::array<float, 2> st{};
                if (capa < cara.carasTextura.size()) {
                    st = m.capasUV[capa].coordenadas[static_cast<std::size_t>(cara.carasTextura[capa][k])];
                }
                coordenadas.insert(coordenadas.end(), st.begin(), st.end());
            }
        }
        buffersCoordenadas_[u - 1] = crearBuffer(coordenadas.data(), coordenadas.size() * sizeof(float));
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    const int programa = material.program.getId();
    if (programa > 0) {
        const auto p = static_cast<GLuint>(programa);
        atributoTangente_ = glGetAttribLocation(p, "vTangente");
        atributoPesos_ = glGetAttribLocation(p, "jointWeights");
        atributoArticulaciones_ = glGetAttribLocation(p, "jointIdx");
    }
    buffersCreados_ = true;
    return true;
}

void Objeto3d::dibujarVBO() const {
    if (!buffersCreados_ || bufferPosiciones_ == -1) return;
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bufferPosiciones_));
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bufferNormales_));
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    for (std::size_t i = 0; i < buffersCoordenadas_.size(); ++i) {
        if (buffersCoordenadas_[i] == -1) continue;
        glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffersCoordenadas_[i]));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    }
    if (atributoTangente_ >= 0) {
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bufferTangentes_));
        glEnableVertexAttribArray(static_cast<GLuint>(atributoTangente_));
        glVertexAttribPointer(static_cast<GLuint>(atributoTangente_), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    const bool pesos = atributoPesos_ >= 0 && bufferPesos_ != -1;
    const bool articulaciones = atributoArticulaciones_ >= 0 && bufferArticulaciones_ != -1 && glVertexAttribIPointer;
    if (pesos) {
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bufferPesos_));
        glEnableVertexAttribArray(static_cast<GLuint>(atributoPesos_));
        glVertexAttribPointer(static_cast<GLuint>(atributoPesos_), 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    if (articulaciones) {
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bufferArticulaciones_));
        glEnableVertexAttribArray(static_cast<GLuint>(atributoArticulaciones_));
        glVertexAttribIPointer(static_cast<GLuint>(atributoArticulaciones_), 4, GL_INT, 0, nullptr);
    }

    glDrawArrays(GL_TRIANGLES, 0, numVertices_);

    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (atributoTangente_ >= 0) glDisableVertexAttribArray(static_cast<GLuint>(atributoTangente_));
    // The joint arrays are switched off too: left on, they would feed the next program's
    // attributes of the same number from these buffers, past their end for a larger mesh.
    if (pesos) glDisableVertexAttribArray(static_cast<GLuint>(atributoPesos_));
    if (articulaciones) glDisableVertexAttribArray(static_cast<GLuint>(atributoArticulaciones_));
    for (std::size_t i = 0; i < buffersCoordenadas_.size(); ++i) {
        if (buffersCoordenadas_[i] == -1) continue;
        glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
}

void Objeto3d::dibujarConMaterial(ContextoDibujo* contexto) {
    glPushMatrix();
    glMultMatrixf(transformacion_.data());
    material.bind(contexto ? contexto->rotacionCamara : nullptr);
    dibujarVBO();
    material.unbind();
    glPopMatrix();
}

void Objeto3d::dibujar(ContextoDibujo* contexto) {
    if (!malla_ || !visible) return;
    if (!buffersCreados_ && !prepararBuffers()) return;
    dibujarConMaterial(contexto);
}

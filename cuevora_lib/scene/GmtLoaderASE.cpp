#include "scene/GmtLoaderASE.h"

#include "foundation/DataFiles.h"
#include "foundation/RegistroPrograma.h"
#include "scene/AseScanner.h"
#include "scene/ModelFileError.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string_view>

namespace {

constexpr std::string_view kEspacios = " \t\r\n\v\f";

// Reads a block whose keyword was just read: the opening "{", then every token up to the
// closing "}". Nested blocks the caller does not handle are skipped whole; every other token
// goes to `manejar`, which reads the token's arguments itself.
template <class Manejador>
void leerBloque(AseScanner& s, Manejador&& manejar) {
    s.requireToken();  // "{"
    for (std::string t = s.requireToken(); t != "}"; t = s.requireToken()) {
        if (t == "{") s.skipBlock();
        else manejar(t);
    }
}

void pasarBloque(AseScanner& s) {
    leerBloque(s, [](const std::string&) {});
}

template <std::size_t N>
void leerFloats(AseScanner& s, std::array<float, N>& valores) {
    for (float& valor : valores) s.scanFloat(valor);
}

// Least text one item of a counted list takes ("*MATERIAL 0 { }", "*MESH_VERTEX 0 0 0 0",
// "*MESH_FACE 0: A: 0 B: 0 C: 0 ...").
constexpr std::size_t kTextoMaterial = 15;
constexpr std::size_t kTextoVertice = 20;
constexpr std::size_t kTextoCara = 30;
// Counts only size a first reservation; the lists grow with what the file really holds.
constexpr std::size_t kReservaMaxima = 1u << 16;

// "%d" of a list's announced count: a count that the rest of the file could not hold is a
// load failure. Returns how many items to reserve.
std::size_t leerCuenta(AseScanner& s, const char* que, std::size_t textoPorItem) {
    std::int32_t cuenta = 0;
    if (!s.scanInt(cuenta)) return 0;
    if (cuenta < 0 || static_cast<std::size_t>(cuenta) > s.remaining() / textoPorItem)
        s.fail(std::string(que) + " " + std::to_string(cuenta) + " out of range");
    return std::min<std::size_t>(static_cast<std::size_t>(cuenta), kReservaMaxima);
}

std::string recortar(std::string_view texto) {
    const std::size_t inicio = texto.find_first_not_of(kEspacios);
    if (inicio == std::string_view::npos) return {};
    const std::size_t fin = texto.find_last_not_of(kEspacios);
    return std::string(texto.substr(inicio, fin - inicio + 1));
}

std::string leerTextoFichero(const std::string& ruta) {
    ByteVector bytes;
    if (readWholeFile(ruta, bytes) < 0) {
        anotarDiagnostico(std::string("Error al abrir el fichero ") + ruta);
        throw ModelFileError("Error al abrir el fichero " + ruta, 1);
    }
    return std::string(bytes.begin(), bytes.end());
}

// Gives the mesh texture layers until it has at least `n`; each new layer is unnamed and
// numbered after the ones before it.
void asegurarCapas(AseScanner& s, GmtObj& malla, std::int32_t n) {
    if (n < 1 || n > GmtLoaderASE::kMaxCapasUV) s.fail("texture layer " + std::to_string(n) + " out of range");
    while (malla.capasUV.size() < static_cast<std::size_t>(n)) {
        GmtObj::CapaUV capa;
        capa.canal = static_cast<std::int32_t>(malla.capasUV.size()) + 1;
        malla.capasUV.push_back(std::move(capa));
    }
}

}  // namespace

GmtLoaderASE::GmtLoaderASE(const std::string& ruta) {
    AseScanner scanner(leerTextoFichero(ruta), ruta);
    leerModelo(scanner);
    validar(ruta);
}

void GmtLoaderASE::leerModelo(AseScanner& s) {
    for (std::string t = s.token(); !t.empty(); t = s.token()) {
        if (t == "*SCENE") pasarBloque(s);
        else if (t == "*LIGHTOBJECT") leerLuz(s);
        else if (t == "*MATERIAL_LIST") leerListaMateriales(s);
        else if (t == "*GEOMOBJECT") leerMalla(s);
        else if (t == "{") s.skipBlock();
    }
}

void GmtLoaderASE::leerListaMateriales(AseScanner& s) {
    s.requireToken();  // "{"
    s.requireToken();  // *MATERIAL_COUNT
    materiales.reserve(materiales.size() + leerCuenta(s, "material count", kTextoMaterial));
    for (std::string t = s.requireToken(); t != "}"; t = s.requireToken()) {
        if (t == "*MATERIAL") leerMaterial(s);
        else if (t == "{") s.skipBlock();
    }
}

void GmtLoaderASE::leerMaterial(AseScanner& s) {
    GmtMaterial nuevo;
    s.scanInt(nuevo.indice);
    materiales.push_back(std::move(nuevo));
    GmtMaterial& material = materiales.back();

    bool transparenciaExplicita = false;
    leerBloque(s, [&](const std::string& t) {
        if (t == "*MATERIAL_NAME") material.nombre = s.quoted();
        else if (t == "*MATERIAL_PROP_SHADER") material.shader = s.quoted();
        else if (t == "*MATERIAL_FRESNEL") s.scanFloat(material.fresnel);
        else if (t == "*MATERIAL_FRESNEL_POWER") s.scanFloat(material.potenciaFresnel);
        else if (t == "*MATERIAL_AMBIENT") leerFloats(s, material.ambiente);
        else if (t == "*MATERIAL_DIFFUSE") leerFloats(s, material.difuso);
        else if (t == "*MATERIAL_SPECULAR") leerFloats(s, material.especular);
        else if (t == "*MATERIAL_SHINE") s.scanFloat(material.brillo);
        else if (t == "*MATERIAL_SHINESTRENGTH") s.scanFloat(material.fuerzaBrillo);
        else if (t == "*MATERIAL_EMIT") s.scanFloat(material.emision);
        else if (t == "*MATERIAL_TRANSPARENCY") s.scanFloat(material.opacidad);
        else if (t == "*MATERIAL_USE_TRANSPARENCY") {
            std::int32_t valor = 0;
            if (s.scanInt(valor)) material.transparente = valor != 0;
            transparenciaExplicita = true;
        }
        else if (t == "*MAP_DIFFUSE") leerMapa(s, material, GmtMapa::kDifuso, 0);
        else if (t == "*MAP_REFLECT") leerMapa(s, material, GmtMapa::kReflejo, 0);
        else if (t == "*MAP_REFRACT") leerMapa(s, material, GmtMapa::kRefraccion, 0);
        else if (t == "*MAP_SPECULAR") leerMapa(s, material, GmtMapa::kEspecular, 0);
        else if (t == "*MAP_BUMP") leerMapa(s, material, GmtMapa::kRelieve, 0);
    });
    if (!transparenciaExplicita) material.transparente = material.opacidad < 1.0f;
}

void GmtLoaderASE::leerMapa(AseScanner& s, GmtMaterial& material, std::int32_t tipo, int profundidad) {
    if (profundidad > kMaxMapasAnidados) s.fail("texture maps nested too deep");
    GmtMapa mapa;
    mapa.tipo = tipo;
    if (tipo == GmtMapa::kReflejo) material.reflectante = true;

    leerBloque(s, [&](const std::string& t) {
        if (t == "*BITMAP") {
            const std::string texto = s.quoted();
            const std::size_t separador = texto.find_last_of("\\/");
            mapa.bitmap = separador == std::string::npos ? texto : texto.substr(separador + 1);
        } else if (t == "*MAP_AMOUNT") {
            if (s.scanFloat(mapa.cantidad) && tipo == GmtMapa::kReflejo) material.cantidadReflejo = mapa.cantidad;
        } else if (t == "*MAP_MINSIZE") {
            s.scanInt(mapa.tamanoMinimo);
        } else if (t == "*MAP_SIZE") {
            s.scanInt(mapa.tamano);
        } else if (t == "*UVW_LAYER") {
            mapa.capaUV = s.quoted();
        } else if (t == "*MAP_GENERIC") {
            leerMapa(s, material, tipo, profundidad + 1);
        } else if (t == "*USE_MIPMAP") {
            std::int32_t valor = 0;
            if (s.scanInt(valor)) mapa.mipmaps = valor != 0;
        }
    });
    if (!mapa.bitmap.empty() || tipo == GmtMapa::kReflejo) material.mapas.push_back(std::move(mapa));
}

void GmtLoaderASE::leerLuz(AseScanner& s) {
    GmtLuz luz;
    bool soportada = true;
    leerBloque(s, [&](const std::string& t) {
        if (!soportada) return;  // the rest of an unsupported light is only passed over
        if (t == "*NODE_NAME") {
            luz.nombre = s.quoted().substr(0, GmtLuz::kMaxNombre);
            luz.dinamica = luz.nombre.rfind("din_", 0) == 0;
        } else if (t == "*LIGHT_TYPE") {
            const std::string tipo = s.requireToken();
            if (tipo == "Target") luz.tipo = GmtLuz::kFocoConObjetivo;
            else if (tipo == "Omni") luz.tipo = GmtLuz::kOmni;
            else soportada = false;
            luz.dinamica = false;
        } else if (t == "*NODE_TM") {
            leerTransformacionLuz(s, luz);
        } else if (t == "*LIGHT_SHADOWS") {
            luz.proyectaSombras = s.requireToken() != "Off";
        } else if (t == "*LIGHT_USELIGHT") {
            std::int32_t valor = 0;
            if (s.scanInt(valor)) luz.activa = valor != 0;
        } else if (t == "*LIGHT_SETTINGS") {
            leerBloque(s, [&](const std::string& ajuste) {
                if (ajuste == "*LIGHT_COLOR") leerFloats(s, luz.color);
                else if (ajuste == "*LIGHT_INTENS") s.scanFloat(luz.intensidad);
                else if (ajuste == "*LIGHT_HOTSPOT") s.scanFloat(luz.hotspot);
                else if (ajuste == "*LIGHT_FALLOFF") s.scanFloat(luz.falloff);
                else if (ajuste == "*LIGHT_TDIST") s.scanFloat(luz.distanciaObjetivo);
                else if (ajuste == "*LIGHT_MAPSIZE") s.scanInt(luz.tamanoMapaSombras);
            });
        }
    });
    if (soportada) luces.push_back(std::move(luz));
}

void GmtLoaderASE::leerTransformacionLuz(AseScanner& s, GmtLuz& luz) {
    // A target light has two transform blocks: its own and its target's (named "<name>.Target").
    bool esObjetivo = false;
    std::array<float, 3> posicion{};
    std::array<float, 3> eje{};
    float angulo = 0.0f;
    leerBloque(s, [&](const std::string& t) {
        if (t == "*NODE_NAME") {
            const std::string nombre = s.requireToken();
            esObjetivo = nombre.size() > 7 && nombre.ends_with(".Target\"");
        } else if (t.size() == 8 && t.starts_with("*TM_ROW") && t[7] >= '0' && t[7] <= '3') {
            const int fila = t[7] - '0';
            for (int k = 0; k < 3; ++k) s.scanFloat(luz.transformacion[static_cast<std::size_t>(4 * fila + k)]);
        } else if (t == "*TM_POS") {
            leerFloats(s, posicion);
        } else if (t == "*TM_ROTAXIS") {
            leerFloats(s, eje);
        } else if (t == "*TM_ROTANGLE") {
            s.scanFloat(angulo);
        }
    });
    if (esObjetivo) {
        for (std::size_t k = 0; k < 3; ++k) luz.direccion[k] = posicion[k] - luz.posicion[k];
    } else {
        luz.posicion = posicion;
        luz.transformacion[3] = luz.transformacion[7] = luz.transformacion[11] = 0.0f;
        luz.transformacion[15] = 1.0f;
        luz.anguloRotacion = angulo * -180.0f / 3.1415927f;
        luz.ejeRotacion = eje;
    }
}

void GmtLoaderASE::leerMalla(AseScanner& s) {
    GmtObj malla;
    leerBloque(s, [&](const std::string& t) {
        if (t == "*NODE_NAME") {
            malla.nombre = s.quoted();
        } else if (t == "*NODE_TM") {
            leerTransformacionMalla(s, malla);
        } else if (t == "*UVW_LAYERS_NAMES") {
            leerNombresCapas(s, malla);
        } else if (t == "*MATERIAL_REF") {
            std::int32_t material = 0;
            if (s.scanInt(material)) malla.materiales.push_back(material);
        } else if (t == "*PROP_SURFACE") {
            const std::string linea = s.restOfLine();
            if (linea.size() < 2) s.fail("*PROP_SURFACE without a surface name");
            malla.superficie = recortar(std::string_view(linea).substr(2));
        } else if (t == "*MESH") {
            leerBloqueMalla(s, malla);
        }
    });
    mallas.push_back(std::move(malla));
}

void GmtLoaderASE::leerTransformacionMalla(AseScanner& s, GmtObj& malla) {
    // A mesh keeps model row n in elements n, n + 4, n + 8 (a light keeps it in 4n .. 4n + 2).
    malla.transformacion[15] = 1.0f;
    leerBloque(s, [&](const std::string& t) {
        if (t.size() > 7 && t.starts_with("*TM_ROW") && t[7] >= '0' && t[7] <= '9') {
            const int fila = t[7] - '0';
            if (fila > 3) s.fail("transform row " + std::to_string(fila) + " out of range");
            for (int k = 0; k < 3; ++k) s.scanFloat(malla.transformacion[static_cast<std::size_t>(fila + 4 * k)]);
        } else if (t == "*TM_POS") {
            for (std::size_t k = 12; k < 15; ++k) s.scanFloat(malla.transformacion[k]);
        }
    });
}

void GmtLoaderASE::leerBloqueMalla(AseScanner& s, GmtObj& malla) {
    leerBloque(s, [&](const std::string& t) {
        if (t == "*MESH_NUMVERTEX") {
            malla.vertices.reserve(leerCuenta(s, "vertex count", kTextoVertice));
        } else if (t == "*MESH_NUMFACES") {
            malla.caras.reserve(leerCuenta(s, "face count", kTextoCara));
        } else if (t == "*MESH_VERTEX_LIST") {
            leerBloque(s, [&](const std::string& v) {
                if (v != "*MESH_VERTEX") return;
                std::int32_t indice = 0;
                s.scanInt(indice);
                std::array<float, 3> posicion{};
                leerFloats(s, posicion);
                malla.vertices.push_back(posicion);
            });
        } else if (t == "*MESH_EDGE_LIST") {
            leerBloque(s, [&](const std::string& e) {
                if (e != "*MESH_EDGE") return;
                s.requireToken();  // "i:"
                std::array<std::int32_t, 2> arista{};
                s.scanInt(arista[0]);
                s.scanInt(arista[1]);
                malla.aristas.push_back(arista);
            });
        } else if (t == "*MESH_FACE_LIST") {
            leerBloque(s, [&](const std::string& f) {
                if (f != "*MESH_FACE") return;
                s.requireToken();  // "i:"
                GmtObj::Cara cara;
                for (std::int32_t& vertice : cara.vertices) {
                    s.requireToken();  // "A:", "B:", "C:"
                    s.scanInt(vertice);
                }
                // Edge flags, smoothing keyword and value, material-id keyword; then the id.
                for (int k = 0; k < 9; ++k) s.requireToken();
                std::int32_t materialCara = 0;
                s.scanInt(materialCara);
                malla.caras.push_back(std::move(cara));
            });
        } else if (t == "*MESH_TVERTLIST") {
            leerCoordenadas(s, malla, 1);
        } else if (t == "*MESH_TFACELIST") {
            leerCarasTextura(s, malla);
        } else if (t == "*MESH_MAPPINGCHANNEL") {
            std::int32_t canal = 0;
            s.scanInt(canal);
            leerBloque(s, [&](const std::string& c) {
                if (c == "*MESH_TVERTLIST") leerCoordenadas(s, malla, canal);
                else if (c == "*MESH_TFACELIST") leerCarasTextura(s, malla);
            });
        } else if (t == "*MESH_NUMVERTEXGROUP") {
            std::int32_t grupos = 0;
            s.scanInt(grupos);
        } else if (t == "*MESH_VERTEXGROUP_LIST") {
            leerGruposVertice(s, malla);
        } else if (t == "*MESH_NORMALS") {
            leerNormales(s, malla);
        }
    });
}

void GmtLoaderASE::leerCoordenadas(AseScanner& s, GmtObj& malla, std::int32_t capa) {
    asegurarCapas(s, malla, capa);
    auto& coordenadas = malla.capasUV[static_cast<std::size_t>(capa - 1)].coordenadas;
    leerBloque(s, [&](const std::string& t) {
        if (t != "*MESH_TVERT") return;
        std::int32_t indice = 0;
        s.scanInt(indice);
        std::array<float, 3> uvw{};
        leerFloats(s, uvw);
        coordenadas.push_back({uvw[0], uvw[1]});
    });
}

void GmtLoaderASE::leerCarasTextura(AseScanner& s, GmtObj& malla) {
    leerBloque(s, [&](const std::string& t) {
        if (t != "*MESH_TFACE") return;
        std::int32_t cara = -1;
        s.scanInt(cara);
        std::array<std::int32_t, 3> triple{};
        for (std::int32_t& indice : triple) s.scanInt(indice);
        if (cara < 0 || static_cast<std::size_t>(cara) >= malla.caras.size())
            s.fail("texture face of face " + std::to_string(cara) + " out of range");
        malla.caras[static_cast<std::size_t>(cara)].carasTextura.push_back(triple);
    });
}

void GmtLoaderASE::leerNormales(AseScanner& s, GmtObj& malla) {
    // Each face normal names the face; the three vertex normals after it are its corners.
    GmtObj::Cara* actual = nullptr;
    std::size_t esquina = 0;
    leerBloque(s, [&](const std::string& t) {
        if (t == "*MESH_FACENORMAL") {
            std::int32_t cara = -1;
            s.scanInt(cara);
            std::array<float, 3> normalCara{};
            leerFloats(s, normalCara);
            if (cara < 0 || static_cast<std::size_t>(cara) >= malla.caras.size())
                s.fail("normal of face " + std::to_string(cara) + " out of range");
            actual = &malla.caras[static_cast<std::size_t>(cara)];
            esquina = 0;
        } else if (t == "*MESH_VERTEXNORMAL") {
            std::int32_t vertice = 0;
            s.scanInt(vertice);
            std::array<float, 3> normal{};
            leerFloats(s, normal);
            if (actual == nullptr) s.fail("vertex normal before any face normal");
            if (esquina > 2) s.fail("more than three vertex normals for one face");
            actual->normales[esquina++] = normal;
        }
    });
}

void GmtLoaderASE::leerGruposVertice(AseScanner& s, GmtObj& malla) {
    leerBloque(s, [&](const std::string& t) {
        if (t != "*VERTEX_GROUP") return;
        // One name text for the whole group, shared by all its entries.
        std::shared_ptr<const std::string> nombre = nombreGrupoVacio();
        std::int32_t indice = 0;
        leerBloque(s, [&](const std::string& g) {
            if (g == "*NAME") {
                nombre = std::make_shared<const std::string>(s.requireToken());
            } else if (g == "*INDEX") {
                s.scanInt(indice);
            } else if (g == "*MESH_GVERTLIST") {
                leerBloque(s, [&](const std::string& v) {
                    if (v != "*MESH_GVERT") return;
                    std::int32_t vertice = -1;
                    float peso = 0.0f;
                    s.scanInt(vertice);
                    s.scanFloat(peso);
                    malla.gruposVertice[vertice].push_back({indice, peso, nombre});
                });
            }
        });
    });
    // The entry read last comes first.
    for (auto& [vertice, entradas] : malla.gruposVertice) std::reverse(entradas.begin(), entradas.end());
}

void GmtLoaderASE::leerNombresCapas(AseScanner& s, GmtObj& malla) {
    std::int32_t siguiente = 1;
    leerBloque(s, [&](const std::string& t) {
        if (t != "*UVW_LAYER_NAME") return;
        std::int32_t capa = 0;
        s.scanInt(capa);
        std::string nombre = s.quoted();
        if (capa != siguiente) throw ModelFileError("Layer names out of order");
        ++siguiente;
        asegurarCapas(s, malla, capa);
        malla.capasUV[static_cast<std::size_t>(capa - 1)].nombre = std::move(nombre);
    });
}

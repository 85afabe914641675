#include "scene/GmtTestSupport.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace cuevora::test {

namespace {

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

template <std::size_t N>
void esperarFloats(const std::array<float, N>& a, const std::array<float, N>& b, const std::string& donde) {
    for (std::size_t i = 0; i < N; ++i) EXPECT_EQ(bits(a[i]), bits(b[i])) << donde << " [" << i << "]";
}

void esperarMapasIguales(const GmtMapa& a, const GmtMapa& b, const std::string& donde) {
    EXPECT_EQ(a.bitmap, b.bitmap) << donde;
    EXPECT_EQ(a.tipo, b.tipo) << donde;
    EXPECT_EQ(bits(a.cantidad), bits(b.cantidad)) << donde;
    EXPECT_EQ(a.capaUV, b.capaUV) << donde;
    EXPECT_EQ(a.tamano, b.tamano) << donde;
    EXPECT_EQ(a.tamanoMinimo, b.tamanoMinimo) << donde;
    EXPECT_EQ(a.mipmaps, b.mipmaps) << donde;
}

void esperarMaterialesIguales(const GmtMaterial& a, const GmtMaterial& b, const std::string& donde) {
    EXPECT_EQ(a.nombre, b.nombre) << donde;
    EXPECT_EQ(a.indice, b.indice) << donde;
    EXPECT_EQ(a.shader, b.shader) << donde;
    esperarFloats(a.ambiente, b.ambiente, donde + " ambient");
    esperarFloats(a.difuso, b.difuso, donde + " diffuse");
    esperarFloats(a.especular, b.especular, donde + " specular");
    EXPECT_EQ(bits(a.brillo), bits(b.brillo)) << donde;
    EXPECT_EQ(bits(a.fuerzaBrillo), bits(b.fuerzaBrillo)) << donde;
    EXPECT_EQ(bits(a.emision), bits(b.emision)) << donde;
    EXPECT_EQ(bits(a.opacidad), bits(b.opacidad)) << donde;
    EXPECT_EQ(a.transparente, b.transparente) << donde;
    EXPECT_EQ(a.reflectante, b.reflectante) << donde;
    EXPECT_EQ(bits(a.cantidadReflejo), bits(b.cantidadReflejo)) << donde;
    EXPECT_EQ(bits(a.fresnel), bits(b.fresnel)) << donde;
    EXPECT_EQ(bits(a.potenciaFresnel), bits(b.potenciaFresnel)) << donde;
    ASSERT_EQ(a.mapas.size(), b.mapas.size()) << donde;
    for (std::size_t i = 0; i < a.mapas.size(); ++i)
        esperarMapasIguales(a.mapas[i], b.mapas[i], donde + " map " + std::to_string(i));
}

void esperarMallasIguales(const GmtObj& a, const GmtObj& b, const std::string& donde) {
    EXPECT_EQ(a.nombre, b.nombre) << donde;
    esperarFloats(a.transformacion, b.transformacion, donde + " transform");
    EXPECT_EQ(a.materiales, b.materiales) << donde;
    EXPECT_EQ(a.superficie, b.superficie) << donde;
    ASSERT_EQ(a.vertices.size(), b.vertices.size()) << donde;
    for (std::size_t i = 0; i < a.vertices.size(); ++i) esperarFloats(a.vertices[i], b.vertices[i], donde + " vertex");
    ASSERT_EQ(a.capasUV.size(), b.capasUV.size()) << donde;
    for (std::size_t i = 0; i < a.capasUV.size(); ++i) {
        EXPECT_EQ(a.capasUV[i].nombre, b.capasUV[i].nombre) << donde;
        EXPECT_EQ(a.capasUV[i].canal, b.capasUV[i].canal) << donde;
        ASSERT_EQ(a.capasUV[i].coordenadas.size(), b.capasUV[i].coordenadas.size()) << donde;
        for (std::size_t k = 0; k < a.capasUV[i].coordenadas.size(); ++k)
            esperarFloats(a.capasUV[i].coordenadas[k], b.capasUV[i].coordenadas[k], donde + " uv");
    }
    ASSERT_EQ(a.caras.size(), b.caras.size()) << donde;
    for (std::size_t i = 0; i < a.caras.size(); ++i) {
        EXPECT_EQ(a.caras[i].vertices, b.caras[i].vertices) << donde << " face " << i;
        for (std::size_t k = 0; k < 3; ++k) esperarFloats(a.caras[i].normales[k], b.caras[i].normales[k], donde + " normal");
        EXPECT_EQ(a.caras[i].carasTextura, b.caras[i].carasTextura) << donde << " face " << i;
    }
    ASSERT_EQ(a.gruposVertice.size(), b.gruposVertice.size()) << donde;
    for (auto ia = a.gruposVertice.begin(), ib = b.gruposVertice.begin(); ia != a.gruposVertice.end(); ++ia, ++ib) {
        EXPECT_EQ(ia->first, ib->first) << donde;
        ASSERT_EQ(ia->second.size(), ib->second.size()) << donde;
        for (std::size_t k = 0; k < ia->second.size(); ++k) {
            EXPECT_EQ(ia->second[k].grupo, ib->second[k].grupo) << donde;
            EXPECT_EQ(bits(ia->second[k].peso), bits(ib->second[k].peso)) << donde;
            EXPECT_EQ(*ia->second[k].nombre, *ib->second[k].nombre) << donde;
        }
    }
    EXPECT_EQ(a.aristas, b.aristas) << donde;
}

void esperarLucesIguales(const GmtLuz& a, const GmtLuz& b, const std::string& donde) {
    EXPECT_EQ(a.nombre, b.nombre) << donde;
    EXPECT_EQ(a.dinamica, b.dinamica) << donde;
    EXPECT_EQ(a.tipo, b.tipo) << donde;
    esperarFloats(a.transformacion, b.transformacion, donde + " transform");
    EXPECT_EQ(bits(a.anguloRotacion), bits(b.anguloRotacion)) << donde;
    esperarFloats(a.ejeRotacion, b.ejeRotacion, donde + " axis");
    esperarFloats(a.direccion, b.direccion, donde + " direction");
    esperarFloats(a.posicion, b.posicion, donde + " position");
    EXPECT_EQ(a.proyectaSombras, b.proyectaSombras) << donde;
    EXPECT_EQ(a.activa, b.activa) << donde;
    esperarFloats(a.color, b.color, donde + " colour");
    EXPECT_EQ(bits(a.intensidad), bits(b.intensidad)) << donde;
    EXPECT_EQ(bits(a.hotspot), bits(b.hotspot)) << donde;
    EXPECT_EQ(bits(a.falloff), bits(b.falloff)) << donde;
    EXPECT_EQ(bits(a.distanciaObjetivo), bits(b.distanciaObjetivo)) << donde;
    EXPECT_EQ(a.tamanoMapaSombras, b.tamanoMapaSombras) << donde;
}

void escribirU64(ByteVector& out, std::uint64_t valor) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(valor >> (8 * i)));
}

}  // namespace

ModeloPrueba modeloCompleto() {
    ModeloPrueba modelo;

    GmtMaterial tela;
    tela.nombre = "cloth";
    tela.indice = 0;
    tela.shader = "cloth.shd";
    tela.ambiente = {0.1f, 0.2f, 0.3f};
    tela.difuso = {0.4f, -0.0f, 0.6f};
    tela.especular = {0.7f, 0.8f, std::bit_cast<float>(0x7FC01234u)};  // NaN with a payload
    tela.brillo = 12.5f;
    tela.fuerzaBrillo = 0.25f;
    tela.emision = std::bit_cast<float>(0x00000003u);  // denormal
    tela.opacidad = 0.75f;
    tela.transparente = true;
    tela.reflectante = true;
    tela.cantidadReflejo = 33.0f;
    tela.fresnel = 0.5f;
    tela.potenciaFresnel = 4.0f;
    GmtMapa difuso;
    difuso.bitmap = "cloth.dds";
    difuso.cantidad = 0.9f;
    difuso.capaUV = "base";
    difuso.tamano = 512;
    difuso.tamanoMinimo = 32;
    difuso.mipmaps = false;
    GmtMapa reflejo;
    reflejo.tipo = GmtMapa::kReflejo;
    reflejo.tamano = 256;
    tela.mapas = {difuso, reflejo};
    GmtMaterial madera;
    madera.nombre = "wood";
    madera.indice = 1;
    modelo.materiales = {tela, madera};

    GmtObj mesa;
    mesa.nombre = "cushion1";
    mesa.transformacion = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -0.66f, 0.125f, 0.0f, 1};
    mesa.materiales = {1, 0};
    mesa.superficie = "cushion.srf";
    mesa.vertices = {{0, 0, 0}, {1.5f, 0, 0}, {0, 2.25f, -0.0f}, {1, 1, 1}};
    GmtObj::CapaUV base;
    base.nombre = "base";
    base.canal = 1;
    base.coordenadas = {{0, 0}, {1, 0}, {0, 1}};
    GmtObj::CapaUV detalle;
    detalle.canal = 2;
    detalle.coordenadas = {{0.5f, 0.5f}};
    mesa.capasUV = {base, detalle};
    GmtObj::Cara cara;
    cara.vertices = {0, 1, 2};
    cara.normales = {{{0, 0, 1}, {0, 0.6f, 0.8f}, {0, -0.6f, 0.8f}}};
    cara.carasTextura = {{0, 1, 2}, {0, 0, 0}};
    GmtObj::Cara otra;
    otra.vertices = {1, 3, 2};
    mesa.caras = {cara, otra};
    const auto grupo = [](const char* nombre) { return std::make_shared<const std::string>(nombre); };
    mesa.gruposVertice[0] = {{2, 0.125f, grupo("\"rail_c\"")}, {0, 1.0f, grupo("\"rail_a\"")}};
    mesa.gruposVertice[3] = {{1, 0.5f, grupo("\"rail_b\"")}};
    mesa.aristas = {{0, 1}, {2, 3}};
    GmtObj vacia;
    vacia.nombre = "empty";
    modelo.mallas = {mesa, vacia};

    GmtLuz foco;
    foco.nombre = "Spot01";
    foco.tipo = GmtLuz::kFocoConObjetivo;
    foco.transformacion = {0, 1, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 3, 1};
    foco.anguloRotacion = -90.0f;
    foco.ejeRotacion = {1, 0, 0};
    foco.direccion = {0, -1, -3};
    foco.posicion = {0.5f, 1, 3};
    foco.proyectaSombras = true;
    foco.color = {1, 0.95f, 0.8f};
    foco.intensidad = 1.5f;
    foco.hotspot = 40;
    foco.falloff = 60;
    foco.distanciaObjetivo = 3.1623f;
    foco.tamanoMapaSombras = 1024;
    GmtLuz lampara;
    lampara.nombre = "din_lamp";
    lampara.dinamica = true;
    lampara.activa = false;
    modelo.luces = {foco, lampara};
    return modelo;
}

void esperarModelosIguales(const GmtLoader& a, const GmtLoader& b) {
    ASSERT_EQ(a.materiales.size(), b.materiales.size());
    for (std::size_t i = 0; i < a.materiales.size(); ++i)
        esperarMaterialesIguales(a.materiales[i], b.materiales[i], "material " + std::to_string(i));
    ASSERT_EQ(a.mallas.size(), b.mallas.size());
    for (std::size_t i = 0; i < a.mallas.size(); ++i) esperarMallasIguales(a.mallas[i], b.mallas[i], "mesh " + std::to_string(i));
    ASSERT_EQ(a.luces.size(), b.luces.size());
    for (std::size_t i = 0; i < a.luces.size(); ++i) esperarLucesIguales(a.luces[i], b.luces[i], "light " + std::to_string(i));
}

ByteVector decodificarConLiblzma(const ByteVector& fichero) {
    if (fichero.size() < 13) throw std::runtime_error("short file");
    std::uint64_t tamano = 0;
    for (int i = 0; i < 4; ++i) tamano |= std::uint64_t(fichero[static_cast<std::size_t>(i)]) << (8 * i);

    lzma_filter filtros[2] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filtros[0], nullptr, fichero.data() + 8, 5) != LZMA_OK)
        throw std::runtime_error("liblzma rejects the properties");
    auto* opciones = static_cast<lzma_options_lzma*>(filtros[0].options);
    opciones->ext_flags = 0;  // no end marker allowed
    opciones->ext_size_low = static_cast<std::uint32_t>(tamano);
    opciones->ext_size_high = static_cast<std::uint32_t>(tamano >> 32);

    ByteVector cuerpo(tamano);
    std::size_t entrada = 13;
    std::size_t salida = 0;
    const lzma_ret resultado = lzma_raw_buffer_decode(filtros, nullptr, fichero.data(), &entrada, fichero.size(),
                                                      cuerpo.data(), &salida, cuerpo.size());
    std::free(opciones);
    if (resultado != LZMA_OK) throw std::runtime_error("liblzma decode failed: " + std::to_string(resultado));
    if (salida != tamano || entrada != fichero.size()) throw std::runtime_error("liblzma decoded a different size");
    return cuerpo;
}

ByteVector codificarConLiblzma(const ByteVector& cuerpo) {
    lzma_options_lzma opciones;
    if (lzma_lzma_preset(&opciones, 1)) throw std::runtime_error("no preset");
    opciones.ext_flags = 0;  // no end marker
    lzma_filter filtros[2] = {{LZMA_FILTER_LZMA1EXT, &opciones}, {LZMA_VLI_UNKNOWN, nullptr}};

    ByteVector fichero;
    escribirU64(fichero, cuerpo.size());
    std::uint8_t propiedades[5];
    lzma_filter lzma1 = {LZMA_FILTER_LZMA1, &opciones};
    if (lzma_properties_encode(&lzma1, propiedades) != LZMA_OK) throw std::runtime_error("no properties");
    fichero.insert(fichero.end(), propiedades, propiedades + 5);

    std::size_t cabecera = fichero.size();
    fichero.resize(cabecera + cuerpo.size() + cuerpo.size() / 2 + 1024);
    std::size_t posicion = cabecera;
    if (lzma_raw_buffer_encode(filtros, nullptr, cuerpo.data(), cuerpo.size(), fichero.data(), &posicion,
                               fichero.size()) != LZMA_OK)
        throw std::runtime_error("liblzma encode failed");
    fichero.resize(posicion);
    return fichero;
}

ByteVector leerBytes(const std::filesystem::path& ruta) {
    std::ifstream in(ruta, std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void escribirBytes(const std::filesystem::path& ruta, const ByteVector& bytes) {
    std::ofstream out(ruta, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace cuevora::test

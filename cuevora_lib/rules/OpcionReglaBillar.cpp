#include "rules/OpcionReglaBillar.h"

#include <bit>

OpcionReglaBillar OpcionReglaBillar::booleana(const std::string& clave, const std::string& texto,
                                              const std::string& ayuda, std::int32_t porDefecto, std::int16_t grupo) {
    OpcionReglaBillar o;
    o.texto = texto;
    o.name = clave;
    o.descripcion = ayuda;
    o.dataType = TipoDataOpcionReglaBillar::BOOL;
    o.defaultValue = porDefecto;
    o.minValue = 0;
    o.maxValue = 1;
    o.userCustomizable = 1;
    o.group = grupo;
    return o;
}

OpcionReglaBillar OpcionReglaBillar::entera(const std::string& clave, const std::string& texto, const std::string& ayuda,
                                            std::int32_t porDefecto, std::int32_t minimo, std::int32_t maximo) {
    OpcionReglaBillar o;
    o.texto = texto;
    o.name = clave;
    o.descripcion = ayuda;
    o.dataType = TipoDataOpcionReglaBillar::INT;
    o.defaultValue = porDefecto;
    o.minValue = minimo;
    o.maxValue = maximo;
    o.userCustomizable = 1;
    return o;
}

OpcionReglaBillar OpcionReglaBillar::real(const std::string& clave, const std::string& texto, const std::string& ayuda,
                                          float porDefecto, float minimo, float maximo) {
    OpcionReglaBillar o = entera(clave, texto, ayuda, std::bit_cast<std::int32_t>(porDefecto),
                                 std::bit_cast<std::int32_t>(minimo), std::bit_cast<std::int32_t>(maximo));
    o.dataType = TipoDataOpcionReglaBillar::FLOAT;
    return o;
}

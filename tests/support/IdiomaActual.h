// Sets the current language for one test and puts the old one back when it ends.
#pragma once

#include <string>
#include <utility>

#include "foundation/LanguageFiles.h"

class IdiomaActual {
public:
    explicit IdiomaActual(std::string codigo) : anterior_(currentLanguage) { currentLanguage = std::move(codigo); }
    ~IdiomaActual() { currentLanguage = anterior_; }
    IdiomaActual(const IdiomaActual&) = delete;
    IdiomaActual& operator=(const IdiomaActual&) = delete;

private:
    std::string anterior_;
};

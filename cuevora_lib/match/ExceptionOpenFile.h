// The error of a file that cannot be opened for reading: "Error opening file " + the path.
#pragma once

#include <stdexcept>
#include <string>

#include "foundation/TextUtils.h"

class ExceptionOpenFile : public std::runtime_error {
public:
    explicit ExceptionOpenFile(const std::wstring& ruta) : std::runtime_error("Error opening file " + wideToUtf8(ruta)) {}
};

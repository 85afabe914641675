// The error of an element that a file names and no catalogue holds: "Element " + the
// identifier + " not found.".
#pragma once

#include <stdexcept>
#include <string>

class ExceptionElementNotFound : public std::logic_error {
public:
    explicit ExceptionElementNotFound(const std::string& identificador)
        : std::logic_error("Element " + identificador + " not found.") {}
};

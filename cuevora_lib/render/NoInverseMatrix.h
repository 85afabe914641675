// Raised when a matrix the renderer must invert (the model-view of an environment-map pass) is
// singular.
#pragma once

#include <stdexcept>

class NoInverseMatrix : public std::runtime_error {
public:
    NoInverseMatrix() : std::runtime_error("No inverse matrix") {}
};

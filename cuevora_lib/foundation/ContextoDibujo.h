// What the renderer hands every drawing pass of a game element: the camera rotation that
// materials send to their programs as "matrixCamera", or none.
#pragma once

class ContextoDibujo {
public:
    ContextoDibujo() = default;
    explicit ContextoDibujo(const float* rotacion) : rotacionCamara(rotacion) {}

    /// The camera rotation, 9 floats in OpenGL column order, owned by the caller; null: none.
    const float* rotacionCamara = nullptr;
};

// Drawing in window pixels for the length of a scope: the screens and CEGUI's geometry draw their
// quads with the origin at the lower left corner and one unit a pixel, over whatever the 3D pass
// left in the matrices. Fixed-function GL only; graphics thread only.
#pragma once

/// While it lives: the enable bits pushed, the depth test off, an orthographic projection of
/// 0..width by 0..height (near -1, far 1) and an identity model-view, both matrices pushed. Its
/// end pops them all and leaves the model-view matrix current.
class ProyeccionPixeles {
public:
    /// Over the current viewport's size.
    ProyeccionPixeles();
    /// Over `width` x `height` pixels.
    ProyeccionPixeles(int width, int height);
    ~ProyeccionPixeles();
    ProyeccionPixeles(const ProyeccionPixeles&) = delete;
    ProyeccionPixeles& operator=(const ProyeccionPixeles&) = delete;

    /// The projection's extent in pixels.
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void push();

    int width_ = 0;
    int height_ = 0;
};

/// One quad of the bound picture, upright, over the pixels from (izquierda, abajo) to (derecha,
/// arriba), y up: the picture's top row (texture v = 1) at `arriba`.
void dibujarCuadroTexturado(float izquierda, float abajo, float derecha, float arriba);

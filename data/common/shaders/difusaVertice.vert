// The vertex-lit default material's vertex stage: fixed-function transform, the diffuse map's
// coordinates and the lights' diffuse and specular sums at the vertex, which the faces
// interpolate. The material's exponent is its gloss (at least 1, the linear lobe), as the
// per-pixel program takes it.
uniform float gloss;

varying vec2 uvDifusa;
varying vec3 luzDifusa;
varying vec3 luzEspecular;

#ifdef LIGHTS
float sombraLuz(int i) { return 1.0; }  // the vertex-lit surfaces take no shadow maps
#endif
#include "focos.glsl"

void main() {
    gl_Position = ftransform();
    uvDifusa = gl_MultiTexCoord0.xy;
    prepararIluminacion();
    iluminar(ilumPosOjo, ilumNormalOjo, max(gloss, 1.0), luzDifusa, luzEspecular);
}

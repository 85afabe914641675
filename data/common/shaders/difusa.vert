// The default material's vertex stage: fixed-function transform, the diffuse map's coordinates
// and the lighting values.
varying vec2 uvDifusa;

void main() {
    gl_Position = ftransform();
    uvDifusa = gl_MultiTexCoord0.xy;
    prepararIluminacion();
}

// The LED screen's vertex stage: fixed-function transform and the screen's coordinates.
varying vec2 uvPantalla;

void main() {
    gl_Position = ftransform();
    uvPantalla = gl_MultiTexCoord0.xy;
}

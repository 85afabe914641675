// The vertex stage of every screen quad: fixed-function transform and the quad's coordinates.
varying vec2 uvPantalla;

void main() {
    gl_Position = ftransform();
    uvPantalla = gl_MultiTexCoord0.xy;
}

// The flat material's vertex stage: fixed-function transform and the map's coordinates.
varying vec2 uvColor;

void main() {
    gl_Position = ftransform();
    uvColor = gl_MultiTexCoord0.xy;
}

// The rack-template materials' vertex stage: fixed-function transform, the current colour and
// the map's coordinates.
varying vec2 uvRack;
varying vec4 colorRack;

void main() {
    gl_Position = ftransform();
    uvRack = gl_MultiTexCoord0.xy;
    colorRack = gl_Color;
}

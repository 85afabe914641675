// The part of the frame's colour above the threshold, rescaled to the range left above it.
uniform sampler2D colormap;
uniform float threshold;
varying vec2 uvPantalla;

void main() {
    vec3 color = texture2D(colormap, uvPantalla).rgb;
    vec3 brillo = max(color - vec3(threshold), vec3(0.0)) / max(1.0 - threshold, 0.0001);
    gl_FragColor = vec4(brillo, 1.0);
}

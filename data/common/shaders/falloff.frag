// The source faded towards black by porcent.
uniform sampler2D colormap;
uniform float porcent;
varying vec2 uvPantalla;

void main() {
    vec4 texel = texture2D(colormap, uvPantalla);
    gl_FragColor = vec4(texel.rgb * (1.0 - clamp(porcent, 0.0, 1.0)), texel.a);
}

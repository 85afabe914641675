// A picture at the material's opacity.
uniform sampler2D colormap;
uniform vec3 colormap_hsl;
varying vec2 uvColor;

void main() {
    vec4 texel = leerTextura(colormap, uvColor, colormap_hsl);
    gl_FragColor = vec4(texel.rgb, texel.a * opac);
}

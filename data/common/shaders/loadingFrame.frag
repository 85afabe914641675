// The loading screen's picture revealed up to the progress, at the material's opacity.
uniform sampler2D colormap;
uniform vec3 colormap_hsl;
uniform float perc;            // loading progress, 0 to 1
uniform float PORCEN_FALLOFF;  // width of the band between shown and still hidden
uniform float osq;             // brightness of the part still to load
varying vec2 uvColor;

void main() {
    vec4 texel = leerTextura(colormap, uvColor, colormap_hsl);
    float revealed = 1.0 - smoothstep(perc, perc + PORCEN_FALLOFF, uvColor.x);
    float light = mix(osq, 1.0, revealed);
    gl_FragColor = vec4(texel.rgb * light, texel.a * opac);
}

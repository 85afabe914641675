// A table photo tinted by the cloth colour: the greener a texel, the more it becomes the cloth
// colour at the texel's brightness.
uniform sampler2D colormap;
uniform vec3 colormap_hsl;
varying vec2 uvColor;

void main() {
    vec4 texel = leerTextura(colormap, uvColor, colormap_hsl);
    float cloth = clamp((texel.g - max(texel.r, texel.b)) * 4.0, 0.0, 1.0);
    float brightness = dot(texel.rgb, vec3(0.299, 0.587, 0.114));
    vec3 tinted = factorDiffuse * clamp(brightness * 1.8, 0.0, 1.0);
    gl_FragColor = vec4(mix(texel.rgb, tinted, cloth), texel.a * opac);
}

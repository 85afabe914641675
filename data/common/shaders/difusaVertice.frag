// The vertex-lit default material's fragment stage: the diffuse map times the diffuse factor under
// the ambient colour and the lights summed at the vertices, plus their specular highlight and
// self-illumination (difusa.frag's sum, with the lights' terms interpolated).
uniform sampler2D colormap;
uniform vec3 colormap_hsl;
varying vec2 uvDifusa;
varying vec3 luzDifusa;
varying vec3 luzEspecular;

void main() {
    vec4 texel = leerTextura(colormap, uvDifusa, colormap_hsl);
    vec3 base = texel.rgb * factorDiffuse;
    vec3 color = base * (AMBIENT + luzDifusa) + luzEspecular * factorSpecular * shinestrenght + base * emit;
    gl_FragColor = vec4(color, texel.a * opac);
}

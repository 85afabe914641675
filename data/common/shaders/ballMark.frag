// The chalk mark's fragment stage: the spot's shape from the frame's alpha, in the mark's
// colour, at the mark's strength.
uniform sampler2D chalkMap;

void main() {
    vec4 texel = texture2D(chalkMap, gl_TexCoord[0].xy);
    gl_FragColor = vec4(texel.rgb * factorDiffuse, texel.a * opac);
}

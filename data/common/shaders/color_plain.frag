// The plain colour's fragment stage: the diffuse factor at the material's opacity.
void main() {
    gl_FragColor = vec4(factorDiffuse, opac);
}

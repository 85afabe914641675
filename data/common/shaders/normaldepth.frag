// World normal through the published camera rotation, and the eye distance in metres.
varying vec3 normalVista;
varying vec3 posicionVista;

void main() {
    vec3 normalMundo = normalize(mat3(matrixCameraFull) * normalVista);
    gl_FragColor = vec4(normalMundo * 0.5 + 0.5, length(posicionVista));
}

// World position through the published camera ("matrixCameraFull", declared by the shared
// preamble), and the distance from the eye.
varying vec3 puntoBola;
varying float distancia;

void main() {
    vec4 vista = gl_ModelViewMatrix * gl_Vertex;
    puntoBola = (matrixCameraFull * vista).xyz;
    distancia = length(vista.xyz);
    gl_Position = ftransform();
}

// The vertex stage of the geometry passes: eye-space position and normal for the fragment.
varying vec3 normalVista;
varying vec3 posicionVista;

void main() {
    vec4 ojo = gl_ModelViewMatrix * gl_Vertex;
    posicionVista = ojo.xyz;
    normalVista = normalize(gl_NormalMatrix * gl_Normal);
    gl_Position = gl_ProjectionMatrix * ojo;
}

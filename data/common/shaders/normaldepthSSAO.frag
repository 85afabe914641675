// Eye-space normal and the positive eye depth.
varying vec3 normalVista;
varying vec3 posicionVista;

void main() { gl_FragColor = vec4(normalize(normalVista) * 0.5 + 0.5, -posicionVista.z); }

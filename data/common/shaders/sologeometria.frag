// Plain white coverage.
varying vec3 normalVista;
varying vec3 posicionVista;

void main() { gl_FragColor = vec4(1.0); }

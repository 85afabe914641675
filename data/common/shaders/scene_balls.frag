// Target 0: the distance from the eye, "affected" in green, and 1 in alpha where something was
// drawn; target 1: world position and the ball's number (-1 for the venue).
uniform int ballNumber;
uniform int affected;
varying vec3 puntoBola;
varying float distancia;

void main() {
    gl_FragData[0] = vec4(distancia, float(affected), 0.0, 1.0);
    gl_FragData[1] = vec4(puntoBola, float(ballNumber));
}

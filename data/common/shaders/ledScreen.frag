// The LED screen's fragment stage: two halves in the players' colours over the background, the
// current player's half lit, a sweeping band while the turn-change animation runs, and a grid of
// dark lines one LED apart (about a centimetre: the screen's size in metres sets the count).
// "time" is declared here, not as a parameter: the material would send its own clock to it.
uniform float time;
varying vec2 uvPantalla;

void main() {
    bool izquierda = uvPantalla.x < 0.5;
    vec3 jugador = izquierda ? colorp1 : colorp2;
    float actual = (izquierda == (currentPlayer == 0)) ? 1.0 : 0.35;
    float banda = (time < 1.0) ? 1.0 - smoothstep(0.0, 0.08, abs(uvPantalla.x - time)) : 0.0;
    vec2 led = fract(uvPantalla * max(ledScreenSize, vec2(0.01)) * 100.0);
    float rejilla = (led.x < 0.15 || led.y < 0.15) ? 0.6 : 1.0;
    vec3 color = mix(ledBgColor, jugador * actual, 0.8) + vec3(banda * 0.5);
    gl_FragColor = vec4(color * brightness * rejilla, 1.0);
}

// The LED screen's fragment stage: two halves in the players' colours over the background, the
// current player's half lit, the renderer's picture over them, a sweeping band while the
// turn-change animation runs, and a grid of dark lines one LED apart (about a centimetre: the
// screen's size in metres sets the count).
// "time" (declared for every program) is the venue's animation clock here: it is no parameter of
// the description, so that the material does not send its own clock to it.
uniform vec2 ledScreenSize;
uniform vec3 ledBgColor;
uniform vec3 colorp1;
uniform vec3 colorp2;
uniform int currentPlayer;
uniform float brightness;
uniform sampler2D PLAYERS_TEX;
varying vec2 uvPantalla;

void main() {
    bool izquierda = uvPantalla.x < 0.5;
    vec3 jugador = izquierda ? colorp1 : colorp2;
    float actual = (izquierda == (currentPlayer == 0)) ? 1.0 : 0.35;
    float banda = (time < 1.0) ? 1.0 - smoothstep(0.0, 0.08, abs(uvPantalla.x - time)) : 0.0;
    vec2 led = fract(uvPantalla * max(ledScreenSize, vec2(0.01)) * 100.0);
    float rejilla = (led.x < 0.15 || led.y < 0.15) ? 0.6 : 1.0;
    vec4 dibujo = texture2D(PLAYERS_TEX, uvPantalla);
    vec3 color = mix(mix(ledBgColor, jugador * actual, 0.8), dibujo.rgb, dibujo.a) + vec3(banda * 0.5);
    gl_FragColor = vec4(color * brightness * rejilla, 1.0);
}

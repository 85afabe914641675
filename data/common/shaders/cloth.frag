// The cloth's fragment stage. The weave ("texture", with its relief "normalmap") repeats every
// textureScale x 100 metres of the table, turned by the cloth's angle (cosang, sinang); the
// cloth's colour (elcolor) tints it; the dirt map darkens it by the cloth's use (suciedad, 0 to
// 1). The noise, a sample of the weave a hundred times larger, varies the brightness by up to
// noiseUpper, shaped by the power noisePow, and fades out from funcRes metres of the eye at
// funcP a metre, so that the tiling does not show near the camera. The cloth's colour is the
// colour a fully lit cloth shows on the screen; the lamps light the bed most under them, the
// cushion faces (turned to the table, away from the lamps) little; the cloth over the cushion
// tops takes the venue's top colour (twice "clothTopColor": 0.5 keeps the cloth's own).
// Built with TELA_NUEVA the program reads no wear (a new cloth), with TELA_SIN_RUIDO no noise
// (a cloth without it), with TELA_TEJIDO_EN_RELIEVE the grey weave from the relief map's blue
// (the shipped weave and relief, packed in one picture): the table's load sets them for the
// cloth in use.
uniform sampler2D texture;
uniform sampler2D dirt;
uniform sampler2D normalmap;
uniform vec3 elcolor;
uniform float suciedad;
uniform float textureScale;
uniform float cosang;
uniform float sinang;
uniform float noisePow;
uniform float noiseUpper;
uniform float funcP;
uniform float funcRes;

varying vec2 uvMesa;
varying vec3 posMundo;
varying vec3 luzTela;
varying vec3 relieveX;
varying vec3 relieveY;
varying vec3 normalMundoTela;

void main() {
    vec2 girado = vec2(cosang * posMundo.x - sinang * posMundo.y, sinang * posMundo.x + cosang * posMundo.y);
    vec2 uvTejido = girado / max(textureScale * 100.0, 0.000001);
#ifdef TELA_TEJIDO_EN_RELIEVE
    // The grey weave rides in the relief map's blue, which the relief never reads: one read.
    vec3 relieve = texture2D(normalmap, uvTejido).rgb;
    vec3 tejido = vec3(relieve.b);
    relieve = relieve * 2.0 - 1.0;
#else
    vec3 tejido = texture2D(texture, uvTejido).rgb;
    vec3 relieve = texture2D(normalmap, uvTejido).rgb * 2.0 - 1.0;
#endif
#ifdef TELA_NUEVA
    float limpio = 1.0;  // a new cloth: no wear to read
#else
    float limpio = mix(1.0, texture2D(dirt, uvMesa).r, clamp(suciedad, 0.0, 1.0));
#endif

    // The relief tilts the face's normal within the table plane's directions.
    vec3 normal = normalize(ilumNormalOjo);
    vec3 inclinacion = relieve.x * relieveX + relieve.y * relieveY;
    normal = normalize(normal + 0.5 * inclinacion);

    float ruido = 0.0;
#ifndef TELA_SIN_RUIDO
    if (noiseUpper > 0.0) {
#ifdef TELA_TEJIDO_EN_RELIEVE
        float muestra = texture2D(normalmap, uvTejido * 0.01).b;
#else
        float muestra = texture2D(texture, uvTejido * 0.01).r;
#endif
        float distanciaOjo = length(ilumPosOjo);
        float atenuacion = clamp(1.0 - (distanciaOjo - funcRes) * funcP, 0.0, 1.0);
        ruido = noiseUpper * pow(muestra, max(noisePow, 0.0001)) * atenuacion;
    }
#endif

    vec3 difusa;
    vec3 especular;
    iluminar(ilumPosOjo, normal, brilloMaterial, difusa, especular);
    vec3 base = luzTela * tejido * limpio * (1.0 - ruido);
    // Above the bed and facing up (the normal within 45 degrees of the vertical): the cushion tops.
    float tapa = step(0.01, posMundo.z) * step(0.7 * length(normalMundoTela), normalMundoTela.z);
    base *= mix(vec3(1.0), 2.0 * clothTopColor, tapa);
    vec3 color = base * (AMBIENT_TABLE + difusa) + especular * factorSpecular * shinestrenght * 0.2;
    gl_FragColor = vec4(color, opac);
}

#include "smaa_common.frag"
// Neighbourhood blending: the pixel takes from below and from its left by its own shares, from
// above and from its right by the shares its upper and right neighbours give away.
uniform sampler2D colorTex;
uniform sampler2D blendTex;

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 propio = texelFetch(blendTex, p, 0);
    float abajo = propio.r;
    float izquierda = propio.b;
    float arriba = leerTexel(blendTex, p + ivec2(0, 1)).g;
    float derecha = leerTexel(blendTex, p + ivec2(1, 0)).a;
    float total = abajo + izquierda + arriba + derecha;
    vec4 c = texelFetch(colorTex, p, 0);
    if (total <= 0.0) {
        gl_FragColor = c;
        return;
    }
    float escala = total > 1.0 ? 1.0 / total : 1.0;
    vec4 mezcla = leerTexel(colorTex, p - ivec2(0, 1)) * abajo + leerTexel(colorTex, p - ivec2(1, 0)) * izquierda +
                  leerTexel(colorTex, p + ivec2(0, 1)) * arriba + leerTexel(colorTex, p + ivec2(1, 0)) * derecha;
    gl_FragColor = c * (1.0 - total * escala) + mezcla * escala;
}

#include "smaa_common.frag"
// Neighbourhood blending: the pixel takes from below and from its left by its own shares, from
// above and from its right by the shares its upper and right neighbours give away.
uniform sampler2D colorTex;
uniform sampler2D blendTex;

// Neighbours are read at coordinates clamped into the image, with no test of their own (a
// software rasteriser runs every branch on every pixel): a share across the image's border is
// always 0, so what a clamped colour read gives there weighs nothing, and the shares given away
// by an upper or right neighbour that does not exist are zeroed.
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 ultimo = ivec2(SMAA_RT_METRICS.zw) - 1;
    ivec2 arribaP = min(p + ivec2(0, 1), ultimo), derechaP = min(p + ivec2(1, 0), ultimo);
    vec4 propio = texelFetch(blendTex, p, 0);
    float abajo = propio.r;
    float izquierda = propio.b;
    float arriba = p.y < ultimo.y ? texelFetch(blendTex, arribaP, 0).g : 0.0;
    float derecha = p.x < ultimo.x ? texelFetch(blendTex, derechaP, 0).a : 0.0;
    float total = abajo + izquierda + arriba + derecha;
    vec4 c = texelFetch(colorTex, p, 0);
    if (total <= 0.0) {
        gl_FragColor = c;
        return;
    }
    float escala = total > 1.0 ? 1.0 / total : 1.0;
    vec4 mezcla = texelFetch(colorTex, max(p - ivec2(0, 1), ivec2(0)), 0) * abajo +
                  texelFetch(colorTex, max(p - ivec2(1, 0), ivec2(0)), 0) * izquierda +
                  texelFetch(colorTex, arribaP, 0) * arriba + texelFetch(colorTex, derechaP, 0) * derecha;
    gl_FragColor = c * (1.0 - total * escala) + mezcla * escala;
}

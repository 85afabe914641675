#include "smaa_common.frag"
// Edge detection on the brightness (Rec. 709 weights) against the preset's threshold.
uniform sampler2D colorTex;

float brillo(ivec2 p) { return dot(texelFetch(colorTex, p, 0).rgb, vec3(0.2126, 0.7152, 0.0722)); }

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    float l = brillo(p);
    vec2 borde = vec2(0.0);
    if (dentro(p - ivec2(1, 0))) borde.x = step(kThreshold, abs(l - brillo(p - ivec2(1, 0))));
    if (dentro(p - ivec2(0, 1))) borde.y = step(kThreshold, abs(l - brillo(p - ivec2(0, 1))));
    if (borde.x + borde.y == 0.0) discard;
    gl_FragColor = vec4(borde, 0.0, 1.0);
}

#include "smaa_common.frag"
// Edge detection on the brightness (Rec. 709 weights) against the preset's threshold.
uniform sampler2D colorTex;

float brillo(ivec2 p) { return dot(texelFetch(colorTex, p, 0).rgb, vec3(0.2126, 0.7152, 0.0722)); }

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    float l = brillo(p);
    // On the first column and row the neighbour read is the pixel itself: no edge there, as for
    // a neighbour outside the image, without a test a software rasteriser pays on every pixel.
    vec2 borde = step(kThreshold, abs(vec2(l) - vec2(brillo(max(p - ivec2(1, 0), ivec2(0))),
                                                      brillo(max(p - ivec2(0, 1), ivec2(0))))));
    if (borde.x + borde.y == 0.0) discard;
    gl_FragColor = vec4(borde, 0.0, 1.0);
}

// Ambient occlusion from the normal image (normal * 0.5 + 0.5 in rgb, eye depth in metres in
// alpha; 0 where nothing was drawn). Eight disc samples, turned per texel by the tiled noise,
// shrink with the depth; a sample counts as an occluder when it lies in front of the texel by
// more than a small bias and less than the range, so that distant objects cast no halo.
uniform sampler2D normalMap;
uniform sampler2D rnm;
varying vec2 uvPantalla;

const int kSamples = 8;
const float kRadius = 0.04;   // screen fraction at 1 m
const float kBias = 0.02;     // metres
const float kRange = 0.5;     // metres

const vec2 kDisc[8] = vec2[8](vec2(1.0, 0.0), vec2(-0.7, 0.7), vec2(0.0, -0.5), vec2(0.35, 0.35),
                              vec2(-0.9, -0.2), vec2(0.25, -0.85), vec2(-0.3, 0.15), vec2(0.6, 0.55));

void main() {
    vec4 centro = texture2D(normalMap, uvPantalla);
    float d = centro.a;
    if (d <= 0.0) {
        gl_FragColor = vec4(1.0);
        return;
    }
    ivec2 tamRuido = textureSize(rnm, 0);
    vec2 giro = normalize(texelFetch(rnm, ivec2(gl_FragCoord.xy) % tamRuido, 0).xy * 2.0 - 1.0 + vec2(1e-4));
    mat2 rota = mat2(giro.x, giro.y, -giro.y, giro.x);
    float radio = kRadius / max(d, 0.1);
    float ocluido = 0.0;
    for (int i = 0; i < kSamples; ++i) {
        float ds = texture2D(normalMap, uvPantalla + rota * kDisc[i] * radio).a;
        float delante = d - ds;
        if (ds > 0.0 && delante > kBias) ocluido += 1.0 - smoothstep(0.0, kRange, delante);
    }
    gl_FragColor = vec4(vec3(1.0 - ocluido / float(kSamples)), 1.0);
}

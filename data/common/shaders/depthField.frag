// Depth of field. A texel's blur grows with how far its depth (the depth image's alpha, metres
// from the eye) lies outside the sharp range, from the focus "foco" (the cue ball) out to
// "nitidoHasta" (the object ball the cue is aimed at; the focus alone when it is nearer):
// 1 - exp(f x that distance) with f = "factor" (negative; 0 keeps the image sharp) when the blur
// follows the aim, and at least a fixed softness with DOF_FIXED. Neighbours weigh by their own blur, so that a
// sharp object does not bleed into the blurred background around it.
//
// The blur is worked out on an image of half the screen's size, then laid over the sharp image.
// Built with DOF_PREPARE, the program writes that smaller image: each texel's colour with its
// blur in alpha. Built with neither define, it is one direction of the blur ("paso" 0 across, 1
// down) over such an image, so the blur of each neighbour is read with its colour instead of
// worked out again from the depth; "escala" is the image's size over the screen's. Built with
// DOF_COMPOSE, it lays the blurred image ("frame_blur") over the sharp one as far as each
// texel's own blur reaches.
uniform sampler2D frame;
uniform sampler2D frame_depth;
uniform int paso;
uniform float factor;
uniform float foco;
uniform float nitidoHasta;
uniform float scr_resX;
uniform float scr_resY;
uniform float depth_res_factor;
uniform float escala;
uniform sampler2D frame_blur;
varying vec2 uvPantalla;

#if defined(DOF_MAX_QUALITY)
const int kTaps = 8;
#elif defined(DOF_HIGH_QUALITY)
const int kTaps = 6;
#elif defined(DOF_MEDIUM_QUALITY)
const int kTaps = 4;
#elif defined(DOF_LOW_QUALITY)
const int kTaps = 3;
#else
const int kTaps = 2;
#endif

// Widest blur, in screen pixels to each side.
const float kMaxRadius = 6.0;
const float kFixedFactor = -0.35;

#if defined(DOF_PREPARE) || defined(DOF_COMPOSE)

float blurAt(vec2 uv) {
    // The depth image may be smaller than the screen: read its nearest texel, since a filtered
    // depth across an object's outline lies at neither of the two depths (and one texel read
    // costs a software rasteriser less than a filtered one).
    vec2 tam = max(vec2(scr_resX, scr_resY) * depth_res_factor, vec2(1.0));
    float d = texelFetch(frame_depth, min(ivec2(uv * tam), textureSize(frame_depth, 0) - 1), 0).a;
    float f = 0.0;
#ifdef DOF_DYNAMIC
    f = factor;
#endif
#ifdef DOF_FIXED
    f = min(f, kFixedFactor);
#endif
    float fuera = max(foco - d, d - max(foco, nitidoHasta));
    return clamp(1.0 - exp(f * max(fuera, 0.0)), 0.0, 1.0);
}

#endif

#if defined(DOF_PREPARE)

void main() {
    // Each texel of the smaller image lies between four of the screen's: a filtered read
    // averages them.
    gl_FragColor = vec4(texture2D(frame, uvPantalla).rgb, blurAt(uvPantalla));
}

#elif defined(DOF_COMPOSE)

void main() {
    // The sharp image has the screen's size: its own texel.
    vec3 nitido = texelFetch(frame, ivec2(gl_FragCoord.xy), 0).rgb;
    vec3 borroso = texture2D(frame_blur, uvPantalla).rgb;
    // A blur under a pixel wide keeps the sharp image; from a pixel on, the blurred one.
    float radio = blurAt(uvPantalla) * kMaxRadius;
    gl_FragColor = vec4(mix(nitido, borroso, clamp(radio, 0.0, 1.0)), 1.0);
}

#else

void main() {
    vec2 dir = paso == 0 ? vec2(1.0 / max(scr_resX, 1.0), 0.0) : vec2(0.0, 1.0 / max(scr_resY, 1.0));
    vec4 centro = texture2D(frame, uvPantalla);
    float b = centro.a;
    vec3 suma = centro.rgb;
    float peso = 1.0;
    // Taps to each side spread over the radius; on the smaller image a tap per texel of the
    // widest blur needs half as many as on the screen.
    const int kTapsMitad = (kTaps + 1) / 2;
    vec2 paso1 = dir * (b * kMaxRadius * escala / float(kTapsMitad));
    for (int i = 1; i <= kTapsMitad; ++i) {
        for (int lado = -1; lado <= 1; lado += 2) {
            vec4 t = texture2D(frame, uvPantalla + paso1 * float(i * lado));
            suma += t.rgb * t.a;
            peso += t.a;
        }
    }
    // Each direction keeps the blur in alpha for the next pass.
    gl_FragColor = vec4(suma / peso, b);
}

#endif

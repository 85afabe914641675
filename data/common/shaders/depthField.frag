// One direction of the depth-of-field blur. A texel's blur grows with the distance between its
// depth (the depth image's alpha, metres from the eye) and the focus "foco": 1 - exp(f |d - foco|)
// with f = "factor" (negative; 0 keeps the image sharp) when the blur follows the aim, and at
// least a fixed softness away from the focus with DOF_FIXED. Neighbours weigh by their own blur,
// so that a sharp object does not bleed into the blurred background around it.
uniform sampler2D frame;
uniform sampler2D frame_depth;
uniform int paso;
uniform float factor;
uniform float foco;
uniform float scr_resX;
uniform float scr_resY;
uniform float depth_res_factor;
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

float blurAt(vec2 uv) {
    // The depth image may be smaller than the screen: read its nearest texel, since a filtered
    // depth across an object's outline lies at neither of the two depths.
    vec2 tam = max(vec2(scr_resX, scr_resY) * depth_res_factor, vec2(1.0));
    float d = texture2D(frame_depth, (floor(uv * tam) + 0.5) / tam).a;
    float f = 0.0;
#ifdef DOF_DYNAMIC
    f = factor;
#endif
#ifdef DOF_FIXED
    f = min(f, kFixedFactor);
#endif
    return clamp(1.0 - exp(f * abs(d - foco)), 0.0, 1.0);
}

void main() {
    vec2 dir = paso == 0 ? vec2(1.0 / max(scr_resX, 1.0), 0.0) : vec2(0.0, 1.0 / max(scr_resY, 1.0));
    float b = blurAt(uvPantalla);
    vec3 suma = texture2D(frame, uvPantalla).rgb;
    float peso = 1.0;
    vec2 paso1 = dir * (b * kMaxRadius / float(kTaps));
    for (int i = 1; i <= kTaps; ++i) {
        for (int lado = -1; lado <= 1; lado += 2) {
            vec2 uv = uvPantalla + paso1 * float(i * lado);
            float w = blurAt(uv);
            suma += texture2D(frame, uv).rgb * w;
            peso += w;
        }
    }
    gl_FragColor = vec4(suma / peso, 1.0);
}

// The occlusion blurred down over seven texels of the half-size image ("g_InvResolutionFull" is
// one texel), each weighed by a Gaussian and by how close its depth and normal are to the
// centre's, so that occlusion does not spread across an object's outline.
uniform sampler2D normalMap;
uniform sampler2D AOMap;
uniform vec2 g_InvResolutionFull;
varying vec2 uvPantalla;

void main() {
    vec4 centro = texture2D(normalMap, uvPantalla);
    vec3 n = centro.rgb * 2.0 - 1.0;
    vec2 paso = vec2(0.0, 1.0) * g_InvResolutionFull;
    float suma = 0.0;
    float peso = 0.0;
    for (int i = -3; i <= 3; ++i) {
        vec2 uv = uvPantalla + paso * float(i);
        vec4 otro = texture2D(normalMap, uv);
        float w = exp(-float(i * i) / 8.0) * exp(-abs(otro.a - centro.a) * 20.0) *
                  pow(max(dot(n, otro.rgb * 2.0 - 1.0), 0.0) * 0.5 + 0.5, 8.0);
        suma += texture2D(AOMap, uv).r * w;
        peso += w;
    }
    gl_FragColor = vec4(vec3(suma / max(peso, 1e-5)), 1.0);
}

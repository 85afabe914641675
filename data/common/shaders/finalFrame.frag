// Tone mapping of the scene (exposure curve, input white level, inverse gamma), a mix between
// the scene's gray and its colour by grayMix, then the overlay drawn over it by its coverage.
// Both inputs have the screen's size and are read texel for texel rather than filtered. Built
// with CON_BRILLO, bloom's glow is added to the scene before the tone curve: adding it here
// rather than in a pass of its own spares a full-size pass.
uniform sampler2D colormap;
uniform sampler2D overlay;
uniform sampler2D glow;
uniform float glowStrength;
uniform float exposure;
uniform float maxInputLevel;
uniform float gammaInv;
uniform float grayMix;
varying vec2 uvPantalla;

void main() {
    ivec2 texel = ivec2(uvPantalla * vec2(textureSize(colormap, 0)));
    vec3 escena = max(texelFetch(colormap, texel, 0).rgb, vec3(0.0));
#ifdef CON_BRILLO
    escena += glowStrength * texture2D(glow, uvPantalla).rgb;
#endif
    vec3 expuesto = vec3(1.0) - exp(-escena * exposure);
    vec3 nivelado = clamp(expuesto / max(maxInputLevel, 0.0001), 0.0, 1.0);
    vec3 color = pow(nivelado, vec3(max(gammaInv, 0.0)));
    float gris = dot(color, vec3(0.299, 0.587, 0.114));
    color = mix(vec3(gris), color, grayMix);
    vec4 capa = texelFetch(overlay, ivec2(uvPantalla * vec2(textureSize(overlay, 0))), 0);
    gl_FragColor = vec4(mix(color, capa.rgb, clamp(capa.a, 0.0, 1.0)), 1.0);
}

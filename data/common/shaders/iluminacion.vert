// Vertex part of the dynamic lighting, added to programs whose description takes the lights or
// their shadows. It hands the fragment stage the eye-space position, normal and tangent; with
// the SHADOW_MAPS macro it also gives each light's shadow-map coordinates. Without the lighting
// preamble (LIGHTS) only the eye-space values exist.

varying vec3 ilumPosOjo;
varying vec3 ilumNormalOjo;
varying vec3 ilumTangenteOjo;

#if defined(LIGHTS) && defined(SHADOW_MAPS)
uniform mat4 matrixTextureShadow[NUM_LIGHTS];  // world to each light's shadow-map space
varying vec4 ilumCoordSombra[NUM_LIGHTS];
#endif

// Fills the lighting varyings for the current vertex; main calls it once.
void prepararIluminacion() {
    vec4 ojo = gl_ModelViewMatrix * gl_Vertex;
    ilumPosOjo = ojo.xyz / ojo.w;
    ilumNormalOjo = normalize(gl_NormalMatrix * gl_Normal);
    ilumTangenteOjo = gl_NormalMatrix * vTangente;
#if defined(LIGHTS) && defined(SHADOW_MAPS)
    vec4 mundo = matrixObj * gl_Vertex;
    for (int i = 0; i < NUM_LIGHTS; ++i) ilumCoordSombra[i] = matrixTextureShadow[i] * mundo;
#endif
}

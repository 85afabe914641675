// Fragment part of the dynamic lighting: the eye-space values the vertex part hands on, each
// light's shadow and, from focos.glsl, the spot lights' share (iluminar). With the SHADOW_MAPS
// macro each light's shadow map (units 7, 8, ...) darkens its share.

varying vec3 ilumPosOjo;
varying vec3 ilumNormalOjo;
varying vec3 ilumTangenteOjo;

#ifdef LIGHTS
#ifdef SHADOW_MAPS
uniform sampler2D shadowMaps[NUM_LIGHTS];
varying vec4 ilumCoordSombra[NUM_LIGHTS];

// 1 where the point is lit in the map, 0 where something nearer to the light covers it.
float sombraMapa(sampler2D mapa, vec4 coordenada) {
    vec3 c = coordenada.xyz / coordenada.w;
    if (c.x < 0.0 || c.x > 1.0 || c.y < 0.0 || c.y > 1.0 || c.z > 1.0) return 1.0;
    return c.z - 0.002 <= texture2D(mapa, c.xy).r ? 1.0 : 0.0;
}

// Samplers take constant indices only: one branch per light of the preamble.
float sombraLuz(int i) {
#ifdef LIGHT_1
    if (i == 0) return sombraMapa(shadowMaps[0], ilumCoordSombra[0]);
#endif
#ifdef LIGHT_2
    if (i == 1) return sombraMapa(shadowMaps[1], ilumCoordSombra[1]);
#endif
#ifdef LIGHT_3
    if (i == 2) return sombraMapa(shadowMaps[2], ilumCoordSombra[2]);
#endif
#ifdef LIGHT_4
    if (i == 3) return sombraMapa(shadowMaps[3], ilumCoordSombra[3]);
#endif
#ifdef LIGHT_5
    if (i == 4) return sombraMapa(shadowMaps[4], ilumCoordSombra[4]);
#endif
#ifdef LIGHT_6
    if (i == 5) return sombraMapa(shadowMaps[5], ilumCoordSombra[5]);
#endif
#ifdef LIGHT_7
    if (i == 6) return sombraMapa(shadowMaps[6], ilumCoordSombra[6]);
#endif
#ifdef LIGHT_8
    if (i == 7) return sombraMapa(shadowMaps[7], ilumCoordSombra[7]);
#endif
#ifdef LIGHT_9
    if (i == 8) return sombraMapa(shadowMaps[8], ilumCoordSombra[8]);
#endif
#ifdef LIGHT_10
    if (i == 9) return sombraMapa(shadowMaps[9], ilumCoordSombra[9]);
#endif
    return 1.0;
}
#else
float sombraLuz(int i) { return 1.0; }
#endif
#endif

#include "focos.glsl"

// Fragment part of the dynamic lighting. The lights are placed in OpenGL's light state in eye
// space (gl_LightSource[i].position and .spotDirection); the material bind sends each light's
// colour (lg_diffuse) and the cosines of its cone (lg_spotInner: full light inside, lg_spotOuter:
// none outside). lucesActivas, from the lighting preamble, says which lights reach the object.
// With the SHADOW_MAPS macro each light's shadow map (units 7, 8, ...) darkens its share.

varying vec3 ilumPosOjo;
varying vec3 ilumNormalOjo;
varying vec3 ilumTangenteOjo;

#ifdef LIGHTS
// OpenGL keeps gl_MaxLights (at least 8) placed lights; lights past them are left out.
const int LUCES_COLOCADAS = NUM_LIGHTS < gl_MaxLights ? NUM_LIGHTS : gl_MaxLights;

uniform float lg_spotInner[NUM_LIGHTS];
uniform float lg_spotOuter[NUM_LIGHTS];
uniform vec4 lg_diffuse[NUM_LIGHTS];

// Share of light i inside its cone for the unit direction from the point to the light.
float conoFoco(int i, vec3 haciaLuz) {
    float dentro = lg_spotInner[i];
    float fuera = lg_spotOuter[i];
    if (dentro <= -0.9999) return 1.0;  // a cutoff of 180 degrees: light in every direction
    float coseno = dot(-haciaLuz, normalize(gl_LightSource[i].spotDirection));
    return clamp((coseno - fuera) / max(dentro - fuera, 0.0001), 0.0, 1.0);
}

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

// Diffuse and specular light of the active lights at an eye-space point with a unit normal;
// `brillo` is the specular exponent. Both are 0 without the lighting preamble.
void iluminar(vec3 posOjo, vec3 normal, float brillo, out vec3 difusa, out vec3 especular) {
    difusa = vec3(0.0);
    especular = vec3(0.0);
#ifdef LIGHTS
    vec3 haciaOjo = normalize(-posOjo);
    for (int i = 0; i < LUCES_COLOCADAS; ++i) {
        if (!lucesActivas[i]) continue;
        vec3 haciaLuz = normalize(gl_LightSource[i].position.xyz - posOjo);
        float luz = conoFoco(i, haciaLuz) * sombraLuz(i);
        float nl = max(dot(normal, haciaLuz), 0.0);
        difusa += lg_diffuse[i].rgb * (nl * luz);
        if (nl > 0.0) {
            vec3 medio = normalize(haciaLuz + haciaOjo);
            especular += lg_diffuse[i].rgb * (pow(max(dot(normal, medio), 0.0), max(brillo, 1.0)) * luz);
        }
    }
#endif
}

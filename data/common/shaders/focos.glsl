// The spot lights' share at a point, shared by the lit stages: the per-pixel lighting
// (iluminacion.frag) and the surfaces lit once a vertex (difusaVertice.vert). The lights are
// placed in OpenGL's light state in eye space (gl_LightSource[i].position and .spotDirection);
// the material bind sends each light's colour (lg_diffuse) and the cosines of its cone
// (lg_spotInner: full light inside, lg_spotOuter: none outside). lucesActivas, from the lighting
// preamble, says which lights reach the object. The including stage defines sombraLuz(i), the
// share of light i its shadow leaves, before it includes this file.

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

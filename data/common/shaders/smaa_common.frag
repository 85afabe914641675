// What the three antialiasing passes share: the preset's values, the target's metrics and
// texel reads that give 0 outside the image.
uniform vec4 SMAA_RT_METRICS;  // 1 / width, 1 / height, width, height

#if defined(SMAA_PRESET_LOW)
const float kThreshold = 0.15;
const int kMaxSearch = 4;
#elif defined(SMAA_PRESET_MEDIUM)
const float kThreshold = 0.1;
const int kMaxSearch = 8;
#elif defined(SMAA_PRESET_HIGH)
const float kThreshold = 0.1;
const int kMaxSearch = 16;
#else
const float kThreshold = 0.05;
const int kMaxSearch = 32;
#endif

bool dentro(ivec2 p) { return all(greaterThanEqual(p, ivec2(0))) && all(lessThan(p, ivec2(SMAA_RT_METRICS.zw))); }

vec4 leerTexel(sampler2D t, ivec2 p) { return dentro(p) ? texelFetch(t, p, 0) : vec4(0.0); }

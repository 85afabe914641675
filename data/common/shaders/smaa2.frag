#include "smaa_common.frag"
// Blending weights. A horizontal edge (green: the pixel differs from the one below) belongs to a
// line of such edges; the line's length on each side is measured six texels a lookup (a bit mask
// of the next six edges, whose leading run the search table gives), and its ends are checked for
// a crossing edge on the pixel's row ("towards") or the row below ("away"). The area table then
// gives the shares: red, what this pixel takes from below; green, what the pixel below takes
// from this one. Vertical edges (red: differs from the left neighbour) likewise along the
// column, into blue (this pixel from its left) and alpha (the left one from this pixel).
uniform sampler2D edgesTex;
uniform sampler2D areaTex;
uniform sampler2D searchTex;

const float kBlock = 16.0;
const vec2 kAreaSize = vec2(160.0, 560.0);

// Texels in a row from `desde` one `paso` at a time whose channel `canal` holds an edge.
int recorrido(ivec2 desde, ivec2 paso, int canal) {
    int total = 0;
    while (total < kMaxSearch) {
        int validos = min(6, kMaxSearch - total);
        int mascara = 0;
        for (int k = 0; k < 6; ++k) {
            if (k < validos && leerTexel(edgesTex, desde + paso * (total + k))[canal] > 0.5) mascara += 1 << k;
        }
        int corrida = int(texelFetch(searchTex, ivec2(mascara, validos), 0).r * 255.0 / 32.0 + 0.5);
        total += corrida;
        if (corrida < validos) break;
    }
    return total;
}

// The turn code at a line's end: 1 towards the pixel's side, 3 away from it, 4 both, 0 none.
float giro(bool hacia, bool lejos) { return hacia ? (lejos ? 4.0 : 1.0) : (lejos ? 3.0 : 0.0); }

vec2 area(float giroCerca, float giroLejos, int dCerca, int dLejos) {
    vec2 dentroBloque = sqrt(vec2(float(dCerca), float(dLejos)));
    vec2 texel = vec2(giroCerca, giroLejos) * kBlock + min(dentroBloque, vec2(kBlock - 1.0)) + 0.5;
    return texture2D(areaTex, texel / kAreaSize).rg;
}

bool borde(ivec2 p, int canal) { return leerTexel(edgesTex, p)[canal] > 0.5; }

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 e = texelFetch(edgesTex, p, 0);
    vec4 pesos = vec4(0.0);
    if (e.g > 0.5) {
        int izq = recorrido(p - ivec2(1, 0), ivec2(-1, 0), 1);
        int der = recorrido(p + ivec2(1, 0), ivec2(1, 0), 1);
        ivec2 inicio = p - ivec2(izq, 0);
        ivec2 fin = p + ivec2(der + 1, 0);
        pesos.rg = area(giro(borde(inicio, 0), borde(inicio - ivec2(0, 1), 0)),
                        giro(borde(fin, 0), borde(fin - ivec2(0, 1), 0)), izq, der);
    }
    if (e.r > 0.5) {
        int abajo = recorrido(p - ivec2(0, 1), ivec2(0, -1), 0);
        int arriba = recorrido(p + ivec2(0, 1), ivec2(0, 1), 0);
        ivec2 inicio = p - ivec2(0, abajo);
        ivec2 fin = p + ivec2(0, arriba + 1);
        pesos.ba = area(giro(borde(inicio, 1), borde(inicio - ivec2(1, 0), 1)),
                        giro(borde(fin, 1), borde(fin - ivec2(1, 0), 1)), abajo, arriba);
    }
    gl_FragColor = pesos;
}

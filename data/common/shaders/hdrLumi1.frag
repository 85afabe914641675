// The mean luminance (Rec. 709 weights) of the 2 x 2 source texels under this texel; frameSize
// is the source's side.
uniform sampler2D colormap;
uniform float frameSize;
varying vec2 uvPantalla;

void main() {
    float d = 0.5 / max(frameSize, 1.0);
    const vec3 pesos = vec3(0.2126, 0.7152, 0.0722);
    float l = dot(texture2D(colormap, uvPantalla + vec2(-d, -d)).rgb, pesos) +
              dot(texture2D(colormap, uvPantalla + vec2(d, -d)).rgb, pesos) +
              dot(texture2D(colormap, uvPantalla + vec2(-d, d)).rgb, pesos) +
              dot(texture2D(colormap, uvPantalla + vec2(d, d)).rgb, pesos);
    gl_FragColor = vec4(vec3(0.25 * l), 1.0);
}

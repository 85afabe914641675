// The mean of the 2 x 2 luminance texels under this texel; frameSize is the source's side.
uniform sampler2D colormap;
uniform float frameSize;
varying vec2 uvPantalla;

void main() {
    float d = 0.5 / max(frameSize, 1.0);
    float l = texture2D(colormap, uvPantalla + vec2(-d, -d)).r + texture2D(colormap, uvPantalla + vec2(d, -d)).r +
              texture2D(colormap, uvPantalla + vec2(-d, d)).r + texture2D(colormap, uvPantalla + vec2(d, d)).r;
    gl_FragColor = vec4(vec3(0.25 * l), 1.0);
}

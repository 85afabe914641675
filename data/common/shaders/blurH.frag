// A 5-texel binomial kernel (1 4 6 4 1)/16 along the horizontal axis, read in three bilinear taps:
// the centre texel, and one tap on each side placed between the first and second neighbours so
// that the filtering hardware weighs the two of them 4 : 1.
uniform sampler2D colormap;
uniform float blur;
varying vec2 uvPantalla;

void main() {
    vec2 paso = vec2(1.0 / max(blur, 1.0), 0.0) * 1.2;
    gl_FragColor = texture2D(colormap, uvPantalla) * 0.375 +
                   (texture2D(colormap, uvPantalla + paso) + texture2D(colormap, uvPantalla - paso)) * 0.3125;
}

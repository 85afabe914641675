// A 9-tap Gaussian along the horizontal axis.
uniform sampler2D colormap;
uniform float blur;
varying vec2 uvPantalla;

void main() {
    vec2 paso = vec2(1.0 / max(blur, 1.0), 0.0);
    vec4 suma = texture2D(colormap, uvPantalla) * 0.2270270;
    suma += (texture2D(colormap, uvPantalla + paso * 1.3846154) + texture2D(colormap, uvPantalla - paso * 1.3846154)) * 0.3162162;
    suma += (texture2D(colormap, uvPantalla + paso * 3.2307692) + texture2D(colormap, uvPantalla - paso * 3.2307692)) * 0.0702703;
    gl_FragColor = suma;
}

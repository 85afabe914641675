// The page's pixels as the browser painted them, their alpha scaled by the fade.
uniform sampler2D colormap;
varying vec2 uvColor;

void main() {
    vec4 texel = texture2D(colormap, uvColor);
    gl_FragColor = vec4(texel.rgb, texel.a * opac);
}

// The aim line's square marker: black, as transparent as the template is.
uniform sampler2D colormap;
varying vec2 uvRack;
varying vec4 colorRack;

void main() {
    vec4 texel = texture2D(colormap, uvRack);
    gl_FragColor = vec4(0.0, 0.0, 0.0, texel.a * colorRack.a * opac);
}

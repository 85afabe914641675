// The aim line's strip: the template's alpha shapes the band, the current colour tints it.
uniform sampler2D colormap;
varying vec2 uvRack;
varying vec4 colorRack;

void main() {
    vec4 texel = texture2D(colormap, uvRack);
    gl_FragColor = vec4(texel.rgb * colorRack.rgb, texel.a * colorRack.a * opac);
}

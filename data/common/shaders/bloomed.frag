// The frame plus its glow at bloomStrength. The frame is read texel for texel rather than
// filtered: this pass runs at full size and the output has the frame's size.
uniform sampler2D colormap;
uniform sampler2D glow;
uniform float bloomStrength;
varying vec2 uvPantalla;

void main() {
    vec3 frame = texelFetch(colormap, ivec2(uvPantalla * vec2(textureSize(colormap, 0))), 0).rgb;
    gl_FragColor = vec4(frame + bloomStrength * texture2D(glow, uvPantalla).rgb, 1.0);
}

// The ball icon's fragment stage. The picture's red channel is the light on the ball, its green
// channel how white a texel is (the number disc, the stripes' white caps) and its alpha the
// ball's outline: the rest of the ball takes the tint "color".
uniform sampler2D colormap;
uniform vec3 color;  // the tint, set before each icon
varying vec2 uvColor;

void main() {
    vec4 texel = texture2D(colormap, uvColor);
    vec3 tint = mix(color, vec3(1.0), texel.g);
    gl_FragColor = vec4(tint * texel.r, texel.a * opac);
}

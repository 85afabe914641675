// The mean of the two frame inputs plus the glow: the blurred bright parts at full weight, the
// quarter and eighth sizes at a half and a quarter.
uniform sampler2D colormap;
uniform sampler2D colormap2;
uniform sampler2D blurred;
uniform sampler2D quarter;
uniform sampler2D eighth;
uniform float bloomStrength;
varying vec2 uvPantalla;

void main() {
    vec3 frame = 0.5 * (texture2D(colormap, uvPantalla).rgb + texture2D(colormap2, uvPantalla).rgb);
    vec3 glow = texture2D(blurred, uvPantalla).rgb + 0.5 * texture2D(quarter, uvPantalla).rgb +
                0.25 * texture2D(eighth, uvPantalla).rgb;
    gl_FragColor = vec4(frame + bloomStrength * glow, 1.0);
}

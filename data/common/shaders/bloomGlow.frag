// The glow: the blurred bright parts at half, a quarter and an eighth of the size, the wider ones
// weighing less. Drawn at half size, the size of the first: that one is read texel for texel.
uniform sampler2D blurred;
uniform sampler2D quarter;
uniform sampler2D eighth;
varying vec2 uvPantalla;

void main() {
    vec3 mitad = texelFetch(blurred, ivec2(uvPantalla * vec2(textureSize(blurred, 0))), 0).rgb;
    gl_FragColor = vec4(0.4 * mitad + 0.35 * texture2D(quarter, uvPantalla).rgb + 0.25 * texture2D(eighth, uvPantalla).rgb, 1.0);
}

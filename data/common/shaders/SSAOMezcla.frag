// The scene colour darkened by the occlusion map's red channel.
uniform sampler2D colormap;
uniform sampler2D aomap;
varying vec2 uvPantalla;

void main() {
    vec4 escena = texture2D(colormap, uvPantalla);
    gl_FragColor = vec4(escena.rgb * texture2D(aomap, uvPantalla).r, escena.a);
}

// A plain copy of the source texture.
uniform sampler2D colormap;
varying vec2 uvPantalla;

void main() { gl_FragColor = texture2D(colormap, uvPantalla); }

// The masked flag's fragment stage: the flag's colour under the mask's alpha.
uniform sampler2D colormap;
uniform sampler2D mask;
varying vec2 uvFlag;
varying vec2 uvMask;

void main() {
    vec4 flag = texture2D(colormap, uvFlag);
    float cut = texture2D(mask, uvMask).a;
    gl_FragColor = vec4(flag.rgb * factorDiffuse, flag.a * cut * opac);
}

// The masked flag's vertex stage: the flag's place in the atlas and the mask's square.
varying vec2 uvFlag;
varying vec2 uvMask;

void main() {
    gl_Position = ftransform();
    uvFlag = gl_MultiTexCoord0.xy;
    uvMask = gl_MultiTexCoord1.xy;
}

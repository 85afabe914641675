// The chalk mark's vertex stage: fixed-function transform and the frame's coordinates.
void main() {
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_MultiTexCoord0;
}

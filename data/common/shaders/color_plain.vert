// The plain colour's vertex stage: fixed-function transform only.
void main() {
    gl_Position = ftransform();
}

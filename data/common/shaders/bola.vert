// The balls' vertex stage: fixed-function transform, the picture's coordinates, the lighting
// values and the surface point and normal in the world (the model is a unit sphere about the
// ball's centre, so the normal is the point's direction from it).
varying vec2 uvBola;
varying vec3 normalMundo;
varying vec3 ojoMundo;

void main() {
    gl_Position = ftransform();
    uvBola = gl_MultiTexCoord0.xy;
    prepararIluminacion();
    // The eye-space normal and point back into the world with the camera's rotation.
    normalMundo = matrixCamera * (gl_NormalMatrix * gl_Normal);
    ojoMundo = matrixCamera * (gl_ModelViewMatrix * gl_Vertex).xyz;
}

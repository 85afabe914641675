// Shared head of every vertex stage, written after "#version", the lighting preamble and the
// constants. It declares what the game feeds every program; a program's own files use these
// names and must not declare them again.

uniform mat4 matrixObj;         // object to world, sent for every object drawn by an element
uniform mat4 matrixObjInv;      // its inverse
uniform mat4 matrixCameraFull;  // camera to world, sent by every material bind
uniform mat3 matrixCamera;      // camera rotation, when the pass gives one
uniform float time;             // seconds since start, for programs with a "time" parameter

#if __VERSION__ >= 130
in vec3 vTangente;              // tangent of the mesh's normal-map layer
in vec4 jointWeights;           // skinned meshes: up to four joint weights ...
in ivec4 jointIdx;              // ... and their joint indices
#else
attribute vec3 vTangente;
attribute vec4 jointWeights;
#endif

// Vertex position in eye space (the modelview holds the view and the object's transform).
vec4 posicionOjo() { return gl_ModelViewMatrix * gl_Vertex; }

// Vertex normal in eye space, unit length.
vec3 normalOjo() { return normalize(gl_NormalMatrix * gl_Normal); }

// Vertex position in world space.
vec3 posicionMundo() { return (matrixObj * gl_Vertex).xyz; }

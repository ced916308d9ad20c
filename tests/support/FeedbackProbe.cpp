/*
 * Replays a display list with transform feedback on, so that the vertex shader's outputs land in a
 * buffer instead of on the screen. ListTriangles builds the program, draws the list into ever
 * larger buffers until all its triangles fit, copies the floats out and cuts them into triangles.
 * Without a current context, or when the program does not link, the result is empty, just as for a
 * list that draws nothing.
 */
#include "support/FeedbackProbe.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <cstddef>

// GL's fixed-function feedback mode loses or crashes on display lists of several primitives
// with Mesa; transform feedback reads the same vertices through the ordinary drawing path.
namespace {
const char* kVertexShader = R"(#version 130
out vec3 position;
out vec4 colour;
void main() {
    position = gl_Vertex.xyz;
    colour = clamp(gl_Color, 0.0, 1.0);
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
})";
const char* kVaryings[] = {"position", "colour"};
// Three floats of position and four of colour, interleaved in the order of kVaryings; the reading
// code at the end of ListTriangles relies on this layout.
constexpr int kFloatsPerVertex = 7;

GLuint MakeProgram(QOpenGLExtraFunctions& gl) {
    const GLuint shader = gl.glCreateShader(GL_VERTEX_SHADER);
    gl.glShaderSource(shader, 1, &kVertexShader, nullptr);
    gl.glCompileShader(shader);
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, shader);
    // The captured outputs are fixed when the program is linked, so they must be named before
    // that.
    gl.glTransformFeedbackVaryings(program, 2, kVaryings, GL_INTERLEAVED_ATTRIBS);
    gl.glLinkProgram(program);
    // The shader is still attached, so GL only marks it for deletion and frees it along with the
    // program.
    gl.glDeleteShader(shader);
    GLint linked = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        gl.glDeleteProgram(program);
        return 0;
    }
    return program;
}
} // namespace

std::vector<FeedbackTriangle> ListTriangles(unsigned list) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return {};
    QOpenGLExtraFunctions& gl = *context->extraFunctions();
    const GLuint program = MakeProgram(gl);
    if (!program)
        return {};

    GLint oldProgram = 0;
    gl.glGetIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
    GLuint buffer = 0, query = 0;
    gl.glGenBuffers(1, &buffer);
    gl.glGenQueries(1, &query);
    gl.glUseProgram(program);
    gl.glEnable(GL_RASTERIZER_DISCARD);

    std::vector<float> data;
    GLuint written = 0;
    // Capacity counts triangles, and the list is replayed from the start on each try: one of 5000
    // triangles overflows 1024 and fits at 8192.
    for (GLsizeiptr capacity = 1024;; capacity *= 8) {
        gl.glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, buffer);
        gl.glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER,
                        capacity * 3 * kFloatsPerVertex * GLsizeiptr(sizeof(float)), nullptr,
                        GL_STREAM_READ);
        gl.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffer);
        gl.glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        gl.glBeginTransformFeedback(GL_TRIANGLES);
        glCallList(list);
        gl.glEndTransformFeedback();
        gl.glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint generated = 0;
        gl.glGetQueryObjectuiv(query, GL_QUERY_RESULT, &generated);
        // The query counts triangles drawn, even those that no longer fitted, so a larger count
        // means the capture was cut short.
        if (GLsizeiptr(generated) <= capacity) {
            written = generated;
            break;
        }
    }
    data.resize(std::size_t(written) * 3 * kFloatsPerVertex);
    if (written > 0)
        if (const void* mapped =
                gl.glMapBufferRange(GL_TRANSFORM_FEEDBACK_BUFFER, 0,
                                    GLsizeiptr(data.size() * sizeof(float)), GL_MAP_READ_BIT)) {
            std::copy_n(static_cast<const float*>(mapped), data.size(), data.begin());
            gl.glUnmapBuffer(GL_TRANSFORM_FEEDBACK_BUFFER);
        }

    gl.glDisable(GL_RASTERIZER_DISCARD);
    gl.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    gl.glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, 0);
    gl.glUseProgram(GLuint(oldProgram));
    gl.glDeleteQueries(1, &query);
    gl.glDeleteBuffers(1, &buffer);
    gl.glDeleteProgram(program);

    std::vector<FeedbackTriangle> triangles(written);
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int v = 0; v < 3; ++v) {
            // Vertex 1 of triangle 2 starts at float (2 * 3 + 1) * 7 = 49.
            const float* f = &data[(t * 3 + std::size_t(v)) * kFloatsPerVertex];
            triangles[t].push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6]});
        }
    return triangles;
}

/*
 * Creates OpenGL objects and hands them straight to move-only owners, so an early exit or a throw
 * frees them. Shaders are the exception: they stay raw names inside the GlProgram constructor,
 * which deletes them by hand on each path. Failures show up in three ways: a shader error throws
 * with the driver's log, an unusable target comes back with an empty framebuffer, and other GL
 * errors wait for TakeGlError.
 */
#include "render/Gl.h"

#include <fmt/format.h>

#include <stdexcept>
#include <vector>

namespace render {

namespace gl_free {
// GL's delete calls for these objects take a count and a pointer; the wrappers give them the
// one-name form that GlName's template parameter needs.
void Buffer(GLuint id) { glDeleteBuffers(1, &id); }
void VertexArray(GLuint id) { glDeleteVertexArrays(1, &id); }
void Texture(GLuint id) { glDeleteTextures(1, &id); }
void Framebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
void Renderbuffer(GLuint id) { glDeleteRenderbuffers(1, &id); }
void Program(GLuint id) { glDeleteProgram(id); }
}  // namespace gl_free

GlBuffer MakeBuffer() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    return GlBuffer(id);
}

GlVertexArray MakeVertexArray() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return GlVertexArray(id);
}

GlTexture MakeTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    return GlTexture(id);
}

GlTarget MakeTarget(int width, int height) {
    GLint draw = 0, read = 0, renderbuffer = 0, texture = 0;
    // Draw and read framebuffers are saved apart because binding GL_FRAMEBUFFER below replaces
    // both, and the caller may have had two different ones.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    GlTarget t;
    GLuint fb = 0, rb = 0;
    glGenFramebuffers(1, &fb);
    glGenRenderbuffers(1, &rb);
    t.framebuffer = GlFramebuffer(fb);
    t.depth = GlRenderbuffer(rb);
    t.colour = MakeTexture();
    glBindTexture(GL_TEXTURE_2D, t.colour.get());
    // Kept blue first, the order of a window's pixels, so that a software renderer copies and
    // filters it to the screen on its fast path (a sized format would be stored red first).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter reads mipmaps, and only level 0 exists here, so without this
    // line the texture would be incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Filtered up to the window, the picture's edge pixels are its own: repeating would blend
    // the bottom row into the top one and the right column into the left.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour.get(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
    // The check looks at the bound framebuffer, so it has to come before the caller's bindings are
    // put back.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    // Only the framebuffer is emptied, and that is what callers test; the colour texture and depth
    // buffer stay owned by the result and go with it.
    if (!complete) t.framebuffer.reset();
    return t;
}

namespace {

// Returns a raw shader name that the caller must delete; on failure the shader is deleted here
// before the throw.
GLuint Compile(const std::string& name, GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed char, so log.data() is a valid empty string even when the driver reports
    // a log length of 0.
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    throw std::runtime_error(fmt::format("shader '{}' ({}) does not compile: {}", name,
                                         stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data()));
}

}  // namespace

GlProgram::GlProgram(const std::string& name, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    // The vertex shader has no owner object, so a throw from the second compile would leak it
    // unless it is deleted here.
    try {
        fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    // Owned from here on, so the throw after a failed link frees the program too.
    GlProgramName program(glCreateProgram());
    glAttachShader(program.get(), vs);
    glAttachShader(program.get(), fs);
    glLinkProgram(program.get());
    // GL only marks an attached shader for deletion; it goes when the program does, so linking and
    // drawing are unaffected.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program.get(), GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
        glGetProgramInfoLog(program.get(), length, nullptr, log.data());
        throw std::runtime_error(fmt::format("shader '{}' does not link: {}", name, log.data()));
    }
    // Reached only after a successful link, so program_ never holds a broken program.
    program_ = std::move(program);
}

std::string TakeGlError() {
    GLenum first = glGetError();
    if (first == GL_NO_ERROR) return {};
    // GL can hold several error flags at once; emptying them keeps old errors out of the next
    // call's answer.
    while (glGetError() != GL_NO_ERROR) {
    }
    switch (first) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        default: return fmt::format("GL error 0x{:x}", first);
    }
}

}  // namespace render

#pragma once
// Small owners of OpenGL objects (each frees its name when it goes) and the shader helper.
// They need a current GL 3.3 core context for everything but construction of an empty one.

#include <epoxy/gl.h>

#include <string>
#include <utility>

#include "engine/Math.h"

namespace render {

// A GL name with the function that frees it.
template <void (*Free)(GLuint)>
class GlName {
public:
    GlName() = default;
    explicit GlName(GLuint id) : id_(id) {}
    ~GlName() { reset(); }
    GlName(GlName&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
    GlName& operator=(GlName&& o) noexcept {
        if (this != &o) {
            reset();
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;

    GLuint get() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void reset() {
        if (id_) Free(id_);
        id_ = 0;
    }

private:
    GLuint id_ = 0;
};

namespace gl_free {
void Buffer(GLuint id);
void VertexArray(GLuint id);
void Texture(GLuint id);
void Framebuffer(GLuint id);
void Renderbuffer(GLuint id);
void Program(GLuint id);
}  // namespace gl_free

using GlBuffer = GlName<gl_free::Buffer>;
using GlVertexArray = GlName<gl_free::VertexArray>;
using GlTexture = GlName<gl_free::Texture>;
using GlFramebuffer = GlName<gl_free::Framebuffer>;
using GlRenderbuffer = GlName<gl_free::Renderbuffer>;
using GlProgramName = GlName<gl_free::Program>;

GlBuffer MakeBuffer();
GlVertexArray MakeVertexArray();
GlTexture MakeTexture();

// A picture to draw into off screen: an RGBA colour texture, filtered linearly when read, with
// a 24-bit depth buffer.
struct GlTarget {
    GlFramebuffer framebuffer;
    GlTexture colour;
    GlRenderbuffer depth;
};
// Makes one of width x height, leaving the bindings as they were; its framebuffer is empty when
// the driver cannot draw into it.
GlTarget MakeTarget(int width, int height);

// A linked program. Construction throws std::runtime_error with the driver's log when a stage
// does not compile or the program does not link: a broken shader is a programming error.
class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const std::string& name, const char* vertexSource, const char* fragmentSource);

    GLuint id() const { return program_.get(); }
    void Use() const { glUseProgram(program_.get()); }
    GLint Uniform(const char* uniformName) const { return glGetUniformLocation(program_.get(), uniformName); }

    void Set(const char* n, float v) const { glUniform1f(Uniform(n), v); }
    void Set(const char* n, int v) const { glUniform1i(Uniform(n), v); }
    void Set(const char* n, engine::Vector2 v) const { glUniform2f(Uniform(n), v.x, v.y); }
    void Set(const char* n, engine::Vector3 v) const { glUniform3f(Uniform(n), v.x, v.y, v.z); }
    void Set(const char* n, engine::Color c) const { glUniform4f(Uniform(n), c.r, c.g, c.b, c.a); }
    void Set(const char* n, const engine::Matrix4x4& m) const { glUniformMatrix4fv(Uniform(n), 1, GL_FALSE, m.m); }

private:
    GlProgramName program_;
};

// The driver's first error since the last call, as text ("" when none). For logs and tests.
std::string TakeGlError();

}  // namespace render

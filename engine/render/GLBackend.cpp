// The OpenGL renderer: shaders, the frame's framebuffers, GPU copies of meshes and textures,
// pass drawing, screen quads and read-back.
#include "engine/render/GLBackend.h"

#include "engine/render/detail/GLApi.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// --- Shaders: one body for both version lines; only the prelude differs. ---

const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uUVTransform; // offset (xy) and scale (zw) of the main texture
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV * uUVTransform.zw + uUVTransform.xy;
    vColor = aColor;
}
)";

// Shades one scene pixel. With a cutoff, a pixel is kept when its texture alpha is above 1 -
// uCutoff: a cutoff of 0.3 keeps alpha over 0.7, 1 drops only alpha 0, and 0 drops everything.
// Texture alpha then decides that test alone, and the output alpha comes from uColor and the
// vertex colour. Without a cutoff the texture alpha multiplies into the output. Back faces turn
// their normal round before lighting, which relies on drawItems setting the front-face winding for
// mirrored models.
const char* kSceneFragment = R"(
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform int uLit;
uniform float uCutoff; // below 0: no cutoff
uniform vec3 uAmbient;
uniform vec3 uLightDirection; // the way the light travels
uniform vec3 uLightColor;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 tex = texture(uTexture, vUV);
    vec4 base = uColor * vColor;
    if (uCutoff >= 0.0) {
        if (tex.a <= 1.0 - uCutoff) discard;
        base.rgb *= tex.rgb;
    } else {
        base *= tex;
    }
    vec3 rgb = base.rgb;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float diffuse = max(dot(n, -uLightDirection), 0.0);
        rgb *= uAmbient + uLightColor * diffuse;
    }
    fragColor = vec4(rgb, base.a);
}
)";

// Maps pixels to clip space without a matrix: 0 becomes -1 and the full screen size becomes 1. On
// a screen 1280 wide, x = 320 gives 320 / 1280 * 2 - 1 = -0.5.
const char* kQuadVertex = R"(
layout(location = 0) in vec2 aPosition; // pixels, origin bottom-left
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUV;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
    vUV = aUV;
    vColor = aColor;
}
)";

const char* kQuadFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUV) * vColor; }
)";

// The version directive has to come before the rest of the source, so link() puts this text in
// front of a body that carries no version of its own. GLES 3 fragment shaders have no default
// float precision, hence the explicit precision lines there.
std::string prelude(bool gles) {
    return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

// Returns a shader the caller owns. On failure the log is read before the shader is deleted, since
// the log goes with it, and is cut to fit the buffer.
GLuint compile(GLenum type, const std::string& source, const char* what) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("the ") + what + " shader does not compile: " + log);
    }
    return s;
}

// Compiles both stages and returns a program the caller owns. A failure at any step deletes what
// was made so far and throws with the driver's log.
GLuint link(const char* vs, const char* fs, bool gles, const char* what) {
    GLuint v = compile(GL_VERTEX_SHADER, prelude(gles) + vs, what);
    GLuint f = 0;
    try {
        f = compile(GL_FRAGMENT_SHADER, prelude(gles) + fs, what);
    } catch (...) {
        // The vertex shader already exists here and would leak if the fragment shader's exception
        // passed straight through.
        glDeleteShader(v);
        throw;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL keeps it until the program itself goes, so the
    // program is the one object left to manage.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error(std::string("the ") + what + " shaders do not link: " + log);
    }
    return p;
}

// Inverse transpose of the upper 3x3 of a column-major matrix, column-major out.
void normalMatrix(const Matrix4x4& m, float out[9]) {
    // m.m is indexed [column][row], so the letters a to i read the matrix row by row.
    float a = m.m[0][0], b = m.m[1][0], c = m.m[2][0]; // row 0
    float d = m.m[0][1], e = m.m[1][1], f = m.m[2][1]; // row 1
    float g = m.m[0][2], h = m.m[1][2], i = m.m[2][2]; // row 2
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    // A model flattened along an axis has determinant 0. The floor avoids a division by zero, and
    // the exact size of the result matters little because the fragment shader normalises the
    // normal.
    if (std::fabs(det) < 1e-20f) det = 1e-20f;
    float inv = 1.0f / det;
    // inverse^T equals the cofactor matrix divided by the determinant.
    float cof[3][3] = {{A, B, C},
                       {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
                       {b * f - c * e, -(a * f - c * d), a * e - b * d}};
    // Worked example: a scale of (2, 1, 1) has determinant 2 and cofactors diag(1, 2, 2), so the
    // result is diag(0.5, 1, 1). Normals shrink along the stretched axis, which keeps them
    // perpendicular to the surface.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) out[col * 3 + row] = cof[row][col] * inv;
}

// Only the sign is used, by drawItems: a scale of (-1, 1, 1) gives -1 and reverses the winding,
// while (-1, -1, 1) gives +1 because two mirrorings cancel.
float determinant3(const Matrix4x4& m) {
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[2][1] * m.m[1][2]) -
           m.m[1][0] * (m.m[0][1] * m.m[2][2] - m.m[2][1] * m.m[0][2]) +
           m.m[2][0] * (m.m[0][1] * m.m[1][2] - m.m[1][1] * m.m[0][2]);
}

// One corner as it lies in the quad vertex buffer: position, texture coordinates, colour. The
// attribute pointers set in the constructor read these offsets, and the attribute locations match
// kQuadVertex.
struct QuadVertex {
    float x, y, u, v, r, g, b, a;
};

// Together these free a copy 121 to 180 frames after its last use. One last drawn in frame 10 is
// 110 frames old at the sweep of frame 120 and stays; at frame 180 it is 170 old and goes.
constexpr int kPurgeEvery = 60;  // frames between sweeps of unused GPU copies
constexpr int kKeepUnused = 120; // frames an unused copy survives

} // namespace

// Holds the GL objects and the frame state shared by the backend's methods. The methods issue GL
// calls directly, so the context in which these objects were made has to be current whenever they
// run.
struct GLBackend::Impl {
    Options options;
    int width = 0, height = 0;
    // Size of the window's framebuffer, kept apart from the frame size above: endFrame() scales
    // the picture from one to the other.
    int presentWidth = 0, presentHeight = 0;
    // 0 means no multisampling; otherwise at least 2, as the constructor settles it.
    int samples = 0;
    std::string renderer;  // GL_RENDERER
    bool software = false; // a software rasteriser
    long long frame = 0;
    // Set by whatever draws into drawFbo and cleared by resolve(), so repeated reads of an
    // unchanged picture copy the samples once. New drawing code has to set it too, or readers get
    // the older picture.
    bool needsResolve = false;

    GLuint sceneProgram = 0, quadProgram = 0;
    // Uniform locations of the scene program. The constructor fills this by position, so the order
    // of the fields must match the order of its list.
    struct {
        GLint model, viewProjection, normalMatrix, uvTransform, texture, color, lit, cutoff, ambient, lightDirection,
            lightColor;
    } su{};
    struct {
        GLint screenSize, texture;
    } qu{};

    GLuint drawFbo = 0, drawColor = 0, drawDepth = 0; // where passes draw (multisampled or not)
    GLuint resolveFbo = 0, resolveColor = 0;          // single-sampled copy; equals draw without MSAA
    GLuint whiteTexture = 0;
    GLuint repeatSampler = 0, clampSampler = 0;
    GLuint quadVao = 0, quadVbo = 0;

    // The version is that of the Mesh when last uploaded, and lastUsed is the frame counter at the
    // last draw. A new entry starts at version 0 with no GL objects, so the upload test relies on
    // real meshes having a version other than 0.
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::uint64_t version = 0;
        GLsizei indexCount = 0;
        long long lastUsed = 0;
    };
    struct GpuTexture {
        GLuint id = 0;
        std::uint64_t version = 0;
        long long lastUsed = 0;
    };
    // Keyed by the id of the mesh or texture rather than its address, and holding no reference to
    // it: a copy whose source is gone simply stops being used and is swept by purge().
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    bool errorLogged = false;

    // Builds the framebuffers for the current width, height and samples, replacing earlier ones,
    // and leaves drawFbo bound and cleared to opaque black. Colour and depth must have the same
    // sample count, or the framebuffer is incomplete.
    void createTargets() {
        destroyTargets();
        glGenFramebuffers(1, &drawFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
        glGenRenderbuffers(1, &drawColor);
        glBindRenderbuffer(GL_RENDERBUFFER, drawColor);
        if (samples > 1)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColor);
        glGenRenderbuffers(1, &drawDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, drawDepth);
        if (samples > 1)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, drawDepth);
        checkComplete("drawing");
        // Multisampled pixels cannot be read directly, so a single-sampled framebuffer takes the
        // averaged picture. It has no depth, as resolve() copies colour alone. Without
        // multisampling resolveFbo is just another name for drawFbo.
        if (samples > 1) {
            glGenFramebuffers(1, &resolveFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
            glGenRenderbuffers(1, &resolveColor);
            glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
            checkComplete("resolve");
        } else {
            resolveFbo = drawFbo;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        needsResolve = true;
    }

    void checkComplete(const char* what) {
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error(std::string("the ") + what + " framebuffer of " + std::to_string(width) + "x" +
                                     std::to_string(height) + " is incomplete (status " + std::to_string(status) + ")");
    }

    // resolveFbo may be the same object as drawFbo, so it is deleted separately only when it
    // differs. Setting the names back to 0 lets this run again, and run before anything was
    // created.
    void destroyTargets() {
        if (resolveFbo && resolveFbo != drawFbo) glDeleteFramebuffers(1, &resolveFbo);
        if (resolveColor) glDeleteRenderbuffers(1, &resolveColor);
        if (drawFbo) glDeleteFramebuffers(1, &drawFbo);
        if (drawColor) glDeleteRenderbuffers(1, &drawColor);
        if (drawDepth) glDeleteRenderbuffers(1, &drawDepth);
        drawFbo = drawColor = drawDepth = resolveFbo = resolveColor = 0;
    }

    // Brings resolveFbo up to date with what was drawn; call it before reading from resolveFbo.
    // Without multisampling there is nothing to copy and only the flag is cleared.
    void resolve() {
        if (!needsResolve) return;
        needsResolve = false;
        if (resolveFbo == drawFbo) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        // The scissor rectangle also limits blits, so one left on would copy just part of the
        // picture.
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    }

    // Returns the GPU copy of a mesh, uploading it when the version has changed, and marks it as
    // used in this frame. The pointer refers into the map: adding other meshes leaves it valid,
    // but purge() may erase its entry.
    const GpuMesh* gpuMesh(const Mesh& mesh) {
        GpuMesh& g = meshes[mesh.id()];
        g.lastUsed = frame;
        if (g.version == mesh.version()) return &g;
        bool firstUpload = g.vao == 0;
        if (firstUpload) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            const auto stride = static_cast<GLsizei>(sizeof(Vertex));
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(Vertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
        } else {
            // The vertex array remembers its index buffer, so binding it brings ibo back. The
            // GL_ARRAY_BUFFER binding is not part of it and has to be set separately for the
            // upload below.
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        }
        // A mesh uploaded again is one that changes (trails): hint the driver accordingly.
        GLenum usage = firstUpload ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(Vertex)),
                     mesh.vertices().data(), usage);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(std::uint32_t)),
                     mesh.indices().data(), usage);
        g.indexCount = static_cast<GLsizei>(mesh.indices().size());
        g.version = mesh.version();
        return &g;
    }

    // Returns the texture name to bind, uploading when the version differs. No texture, or an
    // empty one, gives the white pixel, so the shaders' multiplication leaves the colour as it is.
    // An upload binds the texture on the active unit, which the callers set to unit 0.
    GLuint gpuTexture(const Texture* t) {
        if (!t || t->width() == 0 || t->height() == 0) return whiteTexture;
        GpuTexture& g = textures[t->id()];
        g.lastUsed = frame;
        if (g.version == t->version()) return g.id;
        if (!g.id) glGenTextures(1, &g.id);
        glBindTexture(GL_TEXTURE_2D, g.id);
        // Rows go in bottom row first so that v = 0 is the bottom of the picture.
        const int w = t->width(), h = t->height();
        // The flipped copy is complete before the decoded pixels are released, so the upload below
        // does not depend on them. With h = 4, output row 0 is taken from picture row 3.
        std::vector<std::uint8_t> flipped(t->pixels().size());
        const std::size_t row = static_cast<std::size_t>(w) * 4;
        for (int y = 0; y < h; ++y)
            std::copy_n(&t->pixels()[static_cast<std::size_t>(h - 1 - y) * row], row, &flipped[y * row]);
        // From here the GPU holds the picture; one from a file is decoded again if it is needed.
        t->releaseDecodedPixels();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        g.version = t->version();
        return g.id;
    }

    // Frees the GPU copies not drawn for a while (all of them with `everything`).
    void purge(bool everything = false) {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (everything || frame - it->second.lastUsed > kKeepUnused) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ibo);
                // erase() returns the next entry, so the loop advances here without touching the
                // erased one.
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (everything || frame - it->second.lastUsed > kKeepUnused) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Reads out the pending GL errors so they are not blamed on a later step. Just the first one
    // is logged, once in the life of the backend, so that an error repeated per frame does not
    // flood the log.
    void checkErrors(const char* where) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) return;
        while (glGetError() != GL_NO_ERROR) {
        }
        if (!errorLogged) {
            errorLogged = true;
            Log::error(std::string("render: GL error ") + std::to_string(e) + " " + where);
        }
    }

    // Draws the items in list order with the program, view, lights, blending and depth state that
    // drawPass() has set. Items without a mesh or indices are skipped; the others must have a
    // material, as it is dereferenced unchecked.
    void drawItems(const std::vector<DrawItem>& items) {
        for (const DrawItem& item : items) {
            if (!item.mesh || item.mesh->indices().empty()) continue;
            const Material& m = *item.material;
            const GpuMesh* g = gpuMesh(*item.mesh);
            glUniformMatrix4fv(su.model, 1, GL_FALSE, item.model.data());
            float nm[9];
            normalMatrix(item.model, nm);
            glUniformMatrix3fv(su.normalMatrix, 1, GL_FALSE, nm);
            glUniform4f(su.uvTransform, m.mainTextureOffset.x, m.mainTextureOffset.y, m.mainTextureScale.x,
                        m.mainTextureScale.y);
            Color c{m.color.r * item.tint.r, m.color.g * item.tint.g, m.color.b * item.tint.b, m.color.a * item.tint.a};
            glUniform4f(su.color, c.r, c.g, c.b, c.a);
            glUniform1i(su.lit, m.shading == Shading::Lit ? 1 : 0);
            // -1 tells the shader that there is no cutoff. The clamp keeps a material's own
            // negative value from being taken for that.
            glUniform1f(su.cutoff, m.hasFloat("_Cutoff") ? std::clamp(m.getFloat("_Cutoff"), 0.0f, 1.0f) : -1.0f);
            glBindTexture(GL_TEXTURE_2D, gpuTexture(m.mainTexture.get()));
            // The sampler's wrapping and filtering override the texture's own, so one GPU copy can
            // repeat for one item and clamp for another.
            glBindSampler(0, item.clampTexture ? clampSampler : repeatSampler);
            if (item.twoSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            // A mirrored model turns its triangles over.
            glFrontFace(determinant3(item.model) < 0 ? GL_CCW : GL_CW);
            // Bound again here because gpuMesh() returns early, without binding, when the copy is
            // current.
            glBindVertexArray(g->vao);
            glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
        }
    }
};

GLBackend::GLBackend(int width, int height, Options options) : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.options = std::move(options);
    d.width = std::max(1, width);
    d.height = std::max(1, height);
    d.presentWidth = d.width;
    d.presentHeight = d.height;
    // Errors raised before this point are dropped, so that the check at the end of the constructor
    // reports just its own.
    while (glGetError() != GL_NO_ERROR) {
    }

    d.sceneProgram = link(kSceneVertex, kSceneFragment, d.options.gles, "scene");
    d.quadProgram = link(kQuadVertex, kQuadFragment, d.options.gles, "screen quad");
    // A uniform the driver has optimised away gets location -1, and GL ignores values set there.
    auto u = [&](const char* n) { return glGetUniformLocation(d.sceneProgram, n); };
    d.su = {u("uModel"), u("uViewProjection"), u("uNormalMatrix"), u("uUVTransform"),    u("uTexture"),   u("uColor"),
            u("uLit"),   u("uCutoff"),         u("uAmbient"),      u("uLightDirection"), u("uLightColor")};
    d.qu = {glGetUniformLocation(d.quadProgram, "uScreenSize"), glGetUniformLocation(d.quadProgram, "uTexture")};
    glUseProgram(d.sceneProgram);
    // Both samplers read texture unit 0. The value stays with the program, so it is set once here.
    glUniform1i(d.su.texture, 0);
    glUseProgram(d.quadProgram);
    glUniform1i(d.qu.texture, 0);

    if (const GLubyte* r = glGetString(GL_RENDERER)) d.renderer = reinterpret_cast<const char*>(r);
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (d.renderer.find(soft) != std::string::npos) d.software = true;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A request for 4 with a limit of 8 gives 4; a request of 1 gives 0. Software renderers get 0
    // unless the options allow it there.
    d.samples = d.options.msaaSamples > 1 ? std::min(d.options.msaaSamples, static_cast<int>(maxSamples)) : 0;
    if (d.samples < 2 || (d.software && !d.options.msaaInSoftware)) d.samples = 0;

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &d.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, d.whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glGenerateMipmap(GL_TEXTURE_2D);

    glGenSamplers(1, &d.repeatSampler);
    glSamplerParameteri(d.repeatSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(d.repeatSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameteri(d.repeatSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(d.repeatSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenSamplers(1, &d.clampSampler);
    glSamplerParameteri(d.clampSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(d.clampSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(d.clampSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(d.clampSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    glGenVertexArrays(1, &d.quadVao);
    glGenBuffers(1, &d.quadVbo);
    glBindVertexArray(d.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo);
    const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, r)));
    glBindVertexArray(0);

    d.createTargets();
    GLenum e = glGetError();
    if (e != GL_NO_ERROR) throw std::runtime_error("GL error " + std::to_string(e) + " while setting up the renderer");
}

// Deletes the GL objects by name, so the context must still be current at this point.
GLBackend::~GLBackend() {
    Impl& d = *impl_;
    d.purge(true);
    d.destroyTargets();
    glDeleteTextures(1, &d.whiteTexture);
    glDeleteSamplers(1, &d.repeatSampler);
    glDeleteSamplers(1, &d.clampSampler);
    glDeleteVertexArrays(1, &d.quadVao);
    glDeleteBuffers(1, &d.quadVbo);
    glDeleteProgram(d.sceneProgram);
    glDeleteProgram(d.quadProgram);
}

const char* GLBackend::name() const { return impl_->options.gles ? "OpenGL ES 3" : "OpenGL 3.3"; }

int GLBackend::msaaSamples() const { return impl_->samples; }
const std::string& GLBackend::rendererName() const { return impl_->renderer; }
bool GLBackend::softwareRenderer() const { return impl_->software; }

void GLBackend::setPresentSize(int width, int height) {
    impl_->presentWidth = std::max(1, width);
    impl_->presentHeight = std::max(1, height);
}

void GLBackend::beginFrame(int width, int height) {
    Impl& d = *impl_;
    // Advanced before anything is drawn, so that copies used in this frame are stamped with its
    // number.
    ++d.frame;
    width = std::max(1, width);
    height = std::max(1, height);
    if (width != d.width || height != d.height) {
        d.width = width;
        d.height = height;
        d.createTargets();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, d.drawFbo);
    // glClear obeys the scissor and the write masks, so they are reset before clearing the whole
    // frame.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, d.width, d.height);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    d.needsResolve = true;
    if (d.frame % kPurgeEvery == 0) d.purge();
}

void GLBackend::drawPass(const RenderPass& pass) {
    Impl& d = *impl_;
    // An empty rectangle is skipped before any state changes, so its clear is skipped as well.
    if (pass.width <= 0 || pass.height <= 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, d.drawFbo);
    glViewport(pass.x, pass.y, pass.width, pass.height);
    // The viewport does not limit glClear; the scissor does. Without it a camera's clear would
    // wipe the pictures of the other cameras.
    glEnable(GL_SCISSOR_TEST);
    glScissor(pass.x, pass.y, pass.width, pass.height);
    glDepthMask(GL_TRUE);
    // The colour clear writes alpha 1 whatever the background's alpha. Depth keeps the earlier
    // colours and lets this pass draw over them; Nothing also keeps the earlier depth, so this
    // pass can be hidden by what came before.
    if (pass.clear == CameraClearFlags::SolidColor) {
        glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (pass.clear == CameraClearFlags::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    glUseProgram(d.sceneProgram);
    Matrix4x4 viewProjection = pass.projection * pass.view;
    glUniformMatrix4fv(d.su.viewProjection, 1, GL_FALSE, viewProjection.data());
    const Lighting& l = pass.lighting;
    glUniform3f(d.su.ambient, l.ambient.r, l.ambient.g, l.ambient.b);
    // Without a light the colour is black, so the direction has no effect and ambient alone
    // remains.
    Vector3 dir = l.hasLight ? l.lightDirection : Vector3{0, 0, 1};
    Color lc = l.hasLight ? l.lightColor : Color::black();
    glUniform3f(d.su.lightDirection, dir.x, dir.y, dir.z);
    glUniform3f(d.su.lightColor, lc.r, lc.g, lc.b);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);

    glDisable(GL_BLEND);
    d.drawItems(pass.opaque);

    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: a source alpha of 0.5 over
    // 1 gives 0.5 + 1 * 0.5 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent items are still hidden by opaque ones but write no depth, so they do not cut
    // each other out. Their list order therefore decides how they blend.
    glDepthMask(GL_FALSE);
    d.drawItems(pass.transparent);

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    // The last item may have been mirrored and left the winding at GL_CCW.
    glFrontFace(GL_CW);
    glBindVertexArray(0);
    d.needsResolve = true;
    d.checkErrors("while drawing a camera pass");
}

void GLBackend::drawScreenQuads(const std::vector<ScreenQuad>& quads) {
    Impl& d = *impl_;
    if (quads.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, d.drawFbo);
    glViewport(0, 0, d.width, d.height);
    glDisable(GL_SCISSOR_TEST);
    // Quads lie over the scene in list order, whatever depth the passes left, and show whichever
    // way their corners wind. drawPass() sets depth testing and culling again for itself.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(d.quadProgram);
    glUniform2f(d.qu.screenSize, static_cast<float>(d.width), static_cast<float>(d.height));
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, d.clampSampler);
    glBindVertexArray(d.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo);

    // Consecutive quads with the same texture go in one draw; order is kept (later on top).
    std::vector<QuadVertex> batch;
    std::size_t i = 0;
    // Textures A, A, B, A make three draws of 12, 6 and 6 vertices: joining the last A to the
    // first two would put it under B. The inner loop takes at least one quad, so the outer one
    // ends.
    while (i < quads.size()) {
        const Texture* tex = quads[i].texture.get();
        batch.clear();
        for (; i < quads.size() && quads[i].texture.get() == tex; ++i) {
            const ScreenQuad& q = quads[i];
            const Vector2 uv[4] = {
                {q.uvMin.x, q.uvMin.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMin.x, q.uvMax.y}};
            // Two triangles sharing the diagonal from corner 0 to corner 2. Corner 0 takes uvMin
            // and corner 2 uvMax, so the corners must go round the quad in order.
            for (int k : {0, 1, 2, 0, 2, 3})
                batch.push_back(
                    {q.corners[k].x, q.corners[k].y, uv[k].x, uv[k].y, q.color.r, q.color.g, q.color.b, q.color.a});
        }
        glBindTexture(GL_TEXTURE_2D, d.gpuTexture(tex));
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(QuadVertex)), batch.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.size()));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    d.needsResolve = true;
    d.checkErrors("while drawing screen quads");
}

// Finishes the picture and, with a swap function, copies it to the window's framebuffer (0),
// filtering linearly when the sizes differ. The resolve comes first because a multisampled source
// cannot be scaled by a blit.
void GLBackend::endFrame() {
    Impl& d = *impl_;
    d.resolve();
    if (d.options.swap) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.presentWidth, d.presentHeight, GL_COLOR_BUFFER_BIT,
                          d.width == d.presentWidth && d.height == d.presentHeight ? GL_NEAREST : GL_LINEAR);
        d.options.swap();
        glBindFramebuffer(GL_FRAMEBUFFER, d.drawFbo);
    } else {
        // Nothing swaps an offscreen frame, so nothing waits for it: without this the driver
        // queues frame after frame and the memory they hold (hundreds of MB on Mesa's llvmpipe).
        glFinish();
    }
    d.checkErrors("while presenting");
}

// Returns the frame as tightly packed RGB, top row first, and sets width and height to the frame
// size, not the present size. It waits for the GPU to finish the drawing it reads.
std::vector<std::uint8_t> GLBackend::readPixelsRGB(int& width, int& height) {
    Impl& d = *impl_;
    d.resolve();
    width = d.width;
    height = d.height;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(d.width) * d.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, d.width, d.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, d.drawFbo);
    d.checkErrors("while reading pixels");
    // GL rows come bottom-up; pictures go top row first.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(d.width) * d.height * 3);
    // For a picture 4 wide and 3 high, output row 0 is read from byte 2 * 4 * 4 = 32 of the RGBA
    // data, and output row 2, at byte 2 * 4 * 3 = 24, from byte 0. Alpha is dropped.
    for (int y = 0; y < d.height; ++y) {
        const std::uint8_t* src = &rgba[static_cast<std::size_t>(d.height - 1 - y) * d.width * 4];
        std::uint8_t* dst = &rgb[static_cast<std::size_t>(y) * d.width * 3];
        for (int x = 0; x < d.width; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return rgb;
}

} // namespace engine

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

// --- Shaders: one body for both version lines; only the prelude differs. Each comes in
// variants chosen by defines: TEXTURED (a texture is sampled; without it none is fetched at
// all) and, for the scene, VERTEX_LIGHTING (the light is worked out per vertex, for software
// rasterisers, where every fragment instruction counts, rather than per fragment). ---

const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uUVTransform; // offset (xy) and scale (zw) of the main texture
out vec4 vColor;
#ifdef TEXTURED
out vec2 vUV;
#endif
#ifdef VERTEX_LIGHTING
uniform int uLit;
uniform vec3 uAmbient;
uniform vec3 uLightDirection; // the way the light travels
uniform vec3 uLightColor;
out vec3 vLight;
#else
out vec3 vNormal;
#endif
void main() {
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
    vec3 n = uNormalMatrix * aNormal;
#ifdef VERTEX_LIGHTING
    vLight = uLit != 0 ? uAmbient + uLightColor * max(dot(normalize(n), -uLightDirection), 0.0) : vec3(1.0);
#else
    vNormal = n;
#endif
#ifdef TEXTURED
    vUV = aUV * uUVTransform.zw + uUVTransform.xy;
#endif
    vColor = aColor;
}
)";

// An alpha cutoff keeps texels whose alpha is above 1 - uCutoff: with 0.25 a texel needs more than
// 0.75. Those that pass take only their colour from the texture, their alpha coming from uColor
// and the vertex colour. The per-fragment path turns the normal round on back faces so that both
// sides of a two-sided item are lit; the per-vertex path has no gl_FrontFacing to do that with.
const char* kSceneFragment = R"(
in vec4 vColor;
uniform vec4 uColor;
#ifdef TEXTURED
in vec2 vUV;
uniform sampler2D uTexture;
uniform float uCutoff; // below 0: no cutoff
#endif
#ifdef VERTEX_LIGHTING
in vec3 vLight;
#else
in vec3 vNormal;
uniform int uLit;
uniform vec3 uAmbient;
uniform vec3 uLightDirection; // the way the light travels
uniform vec3 uLightColor;
#endif
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 base = uColor * vColor;
#ifdef TEXTURED
    vec4 tex = texture(uTexture, vUV);
    if (uCutoff >= 0.0) {
        if (tex.a <= 1.0 - uCutoff) discard;
        base.rgb *= tex.rgb;
    } else {
        base *= tex;
    }
#endif
    vec3 rgb = base.rgb;
#ifdef VERTEX_LIGHTING
    rgb *= vLight;
#else
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float diffuse = max(dot(n, -uLightDirection), 0.0);
        rgb *= uAmbient + uLightColor * diffuse;
    }
#endif
    fragColor = vec4(rgb, base.a);
}
)";

// Pixels become clip coordinates by p / size * 2 - 1: on a screen 800 wide, x = 0 gives -1, 400
// gives 0 and 800 gives 1. The depth is fixed at 0, so what lies on top is decided by drawing
// order alone.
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
#ifdef TEXTURED
uniform sampler2D uTexture;
#endif
layout(location = 0) out vec4 fragColor;
void main() {
#ifdef TEXTURED
    fragColor = texture(uTexture, vUV) * vColor;
#else
    fragColor = vColor;
#endif
}
)";

// GLSL wants #version before anything else, so this text has to come first, ahead of the defines.
// ES fragment shaders have no default float precision, hence the extra precision lines there.
std::string prelude(bool gles) {
    return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

// Returns a shader the caller must delete. On failure the shader is deleted here and the
// compiler's log goes into the exception, cut to the 2047 characters that fit the buffer; `what`
// names the shader in that message.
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

// Compiles both stages with the same defines, so the inputs and outputs guarded by TEXTURED and
// VERTEX_LIGHTING match between them. The caller owns the returned program; each failing path
// deletes what was made before it throws.
GLuint link(const char* vs, const char* fs, bool gles, const char* what, const std::string& defines) {
    GLuint v = compile(GL_VERTEX_SHADER, prelude(gles) + defines + vs, what);
    GLuint f = 0;
    try {
        f = compile(GL_FRAGMENT_SHADER, prelude(gles) + defines + fs, what);
    } catch (...) {
        glDeleteShader(v);
        throw;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The program holds on to its attached shaders: GL only marks them here and frees them
    // together with the program, so no later clean-up is needed.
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
    // The matrix is indexed [column][row], so each line here gathers one row. Normals need the
    // inverse transpose to stay perpendicular to a surface scaled unevenly: a scale of (2, 1, 1)
    // has determinant 2 and gives the diagonal (0.5, 1, 1).
    float a = m.m[0][0], b = m.m[1][0], c = m.m[2][0]; // row 0
    float d = m.m[0][1], e = m.m[1][1], f = m.m[2][1]; // row 1
    float g = m.m[0][2], h = m.m[1][2], i = m.m[2][2]; // row 2
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    // A model flattened to no volume has determinant 0; the substitute keeps the reciprocal below
    // finite, 1e20 at most.
    if (std::fabs(det) < 1e-20f) det = 1e-20f;
    float inv = 1.0f / det;
    // inverse^T equals the cofactor matrix divided by the determinant.
    float cof[3][3] = {{A, B, C},
                       {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
                       {b * f - c * e, -(a * f - c * d), a * e - b * d}};
    // Written column by column, which is why drawItems uploads the result with transpose set to
    // GL_FALSE.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) out[col * 3 + row] = cof[row][col] * inv;
}

// Determinant of the upper 3x3. drawItems needs only its sign: a scale of (-1, 1, 1) gives -1, a
// mirrored model whose triangles wind the other way.
float determinant3(const Matrix4x4& m) {
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[2][1] * m.m[1][2]) -
           m.m[1][0] * (m.m[0][1] * m.m[2][2] - m.m[2][1] * m.m[0][2]) +
           m.m[2][0] * (m.m[0][1] * m.m[1][2] - m.m[1][1] * m.m[0][2]);
}

// Mesa's llvmpipe, softpipe and swrast, and SwiftShader (browsers without a GPU).
bool isSoftwareRenderer(const std::string& renderer) {
    // A case-sensitive search for a part of the name, since renderer strings usually carry
    // versions and other details around it. An empty string matches nothing and counts as a GPU.
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
        if (renderer.find(soft) != std::string::npos) return true;
    return false;
}

// The order of the fields is relied on twice: the constructor describes x, u and r as the starts
// of attributes 0, 1 and 2, and drawScreenQuads fills the struct by position. Change all three
// places together.
struct QuadVertex {
    float x, y, u, v, r, g, b, a;
};

// The sweep runs at multiples of 60 and removes copies idle for more than 120 frames, so a copy
// really lasts 121 to 180 frames: one last used in frame 59 goes in frame 180, one used in frame
// 60 stays until 240.
constexpr int kPurgeEvery = 60;  // frames between sweeps of unused GPU copies
constexpr int kKeepUnused = 120; // frames an unused copy survives

} // namespace

// Holds the GL objects and the state of the frame being made. Work that may prove unnecessary is
// put off and noted in flags: finishScene() settles the first clear and the scaled scene,
// resolve() the multisample copy. Both must run, in that order, before the frame is shown or read.
struct GLBackend::Impl {
    Options options;
    // Size of the frame's targets in pixels, kept at 1 or more because a framebuffer attachment
    // cannot be empty.
    int width = 0, height = 0;
    // Size of the window's framebuffer, which endFrame() stretches the frame to. It plays no part
    // when frames are drawn straight into the window.
    int presentWidth = 0, presentHeight = 0;
    // Samples per pixel, or 0 without multisampling. It is never 1: the constructor turns anything
    // below 2 into 0, and scaled() tests for exactly 0.
    int samples = 0;
    std::string renderer;  // GL_RENDERER
    bool software = false; // a software rasteriser
    long long frame = 0;
    // Set by whatever draws into drawFbo and cleared by resolve(). New code that draws there must
    // set it too, or a multisampled frame is shown and read without those pixels.
    bool needsResolve = false;
    bool direct = false;     // frames go straight into framebuffer 0 (drawFbo == resolveFbo == 0)
    bool frameShown = false; // endFrame ran since the last beginFrame
    bool shownReadLogged = false;

    // The scene and quad programs, untextured ([0]) and textured ([1]).
    struct SceneProgram {
        GLuint id = 0;
        // A uniform that a variant does not have gets location -1, which the glUniform calls
        // ignore. That lets the code set the same uniforms on both programs without asking which
        // one has them.
        GLint model, viewProjection, normalMatrix, uvTransform, texture, color, lit, cutoff, ambient, lightDirection,
            lightColor;
    };
    struct QuadProgram {
        GLuint id = 0;
        GLint screenSize, texture;
    };
    SceneProgram scenePrograms[2];
    QuadProgram quadPrograms[2];
    bool vertexLighting = false; // the scene programs light per vertex (software rasterisers)
    // The program useProgram() last bound, letting it skip repeated binds. It is right only while
    // nobody else calls glUseProgram, so each public drawing entry puts it back to 0, which forces
    // a real bind.
    GLuint currentProgram = 0;

    GLuint drawFbo = 0, drawColor = 0, drawDepth = 0; // where passes draw (multisampled or not)
    GLuint resolveFbo = 0, resolveColor = 0;          // single-sampled copy; equals draw without MSAA
    GLuint whiteTexture = 0;
    // Textures on 3D items repeat or clamp (mipmapped); pictures on screen quads clamp, mipmapped
    // when drawn smaller than half their size, else straight from the picture (cheaper).
    GLuint repeatSampler = 0, clampSampler = 0, quadSampler = 0;
    GLuint quadVao = 0, quadVbo = 0;
    std::vector<QuadVertex> quadBatch; // scratch of drawScreenQuads

    // Dynamic resolution: the 3D passes draw into a smaller target, scaled up to the frame before
    // the screen quads, which keep the frame's full resolution.
    float sceneScale = 1.0f;
    int sceneWidth = 0, sceneHeight = 0;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    // What this frame's targets hold so far: nothing yet (a frame starts black, painted by its
    // first full clear or by the scaled scene), and whether a scaled scene waits to be put up.
    bool frameStarted = false, sceneStarted = false, scenePending = false;

    // The version is that of the data last uploaded; when it differs from the mesh's own,
    // gpuMesh() uploads again. lastUsed is the frame number purge() measures idleness from.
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
    // Keyed by id rather than address, so the copies hold no pointer to the mesh or texture.
    // Growing an unordered_map does not move its elements, so the pointer gpuMesh() returns lasts
    // until purge() erases the entry.
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    bool errorLogged = false;

    // Rebuilds the targets for the current width, height and samples, and leaves drawFbo bound.
    // Set those fields first. It throws when the driver refuses the combination.
    void createTargets() {
        destroyTargets();
        if (direct) {
            // The window's own framebuffer, of the drawable's size, with its depth buffer.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            needsResolve = true;
            return;
        }
        glGenFramebuffers(1, &drawFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
        glGenRenderbuffers(1, &drawColor);
        glBindRenderbuffer(GL_RENDERBUFFER, drawColor);
        // Colour and depth must have the same number of samples, or the framebuffer is incomplete;
        // the depth buffer below makes the same choice.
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
        // Pixels of a multisampled framebuffer cannot be read directly, so a single-sampled one
        // takes the averaged colour. It has no depth buffer because nothing is drawn into it.
        // Without multisampling both names mean the same framebuffer.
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
        // New renderbuffer storage has undefined contents, so it is cleared once here.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        needsResolve = true;
    }

    // Checks whichever framebuffer is bound at the moment, so call it straight after attaching the
    // buffers.
    void checkComplete(const char* what) {
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error(std::string("the ") + what + " framebuffer of " + std::to_string(width) + "x" +
                                     std::to_string(height) + " is incomplete (status " + std::to_string(status) + ")");
    }

    void destroyTargets() {
        // Without multisampling resolveFbo is another name for drawFbo and must not be deleted
        // twice. Direct drawing leaves all the names at 0 and deletes nothing. Zeroing them at the
        // end makes a second call harmless.
        if (resolveFbo && resolveFbo != drawFbo) glDeleteFramebuffers(1, &resolveFbo);
        if (resolveColor) glDeleteRenderbuffers(1, &resolveColor);
        if (drawFbo) glDeleteFramebuffers(1, &drawFbo);
        if (drawColor) glDeleteRenderbuffers(1, &drawColor);
        if (drawDepth) glDeleteRenderbuffers(1, &drawDepth);
        drawFbo = drawColor = drawDepth = resolveFbo = resolveColor = 0;
    }

    // Brings resolveFbo up to date with drawFbo, at most once for each round of drawing. With a
    // shared framebuffer only the flag changes. It leaves drawFbo bound for both reading and
    // drawing.
    void resolve() {
        if (!needsResolve) return;
        needsResolve = false;
        if (resolveFbo == drawFbo) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        // A blit is cut by the scissor rectangle, so a scissor left on by a pass would copy only
        // that camera's part.
        glDisable(GL_SCISSOR_TEST);
        // Resolving samples requires source and destination of the same size; stretching to the
        // window is a separate blit in endFrame().
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    }

    // Returns the up-to-date GPU copy of a mesh, uploading it when it is new or its version has
    // changed, and marks it as used in this frame. An upload leaves the mesh's vertex array bound.
    const GpuMesh* gpuMesh(const Mesh& mesh) {
        GpuMesh& g = meshes[mesh.id()];
        g.lastUsed = frame;
        if (g.version == mesh.version()) return &g;
        bool firstUpload = g.vao == 0;
        if (firstUpload) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            // The vertex array remembers the attribute layout and the index buffer, so both are
            // set up once, while it is bound. The GL_ARRAY_BUFFER binding is not part of it, which
            // is why the branch for later uploads binds the vertex buffer again but not the index
            // buffer.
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

    // Returns the texture to bind for a picture, uploading it when new or changed. No picture, or
    // one without pixels, gives the white texture, which leaves colours as they are when
    // multiplied in. The caller still has to bind the result: a copy already up to date is
    // returned without binding it.
    GLuint gpuTexture(const Texture* t) {
        if (!t || t->width() == 0 || t->height() == 0) return whiteTexture;
        GpuTexture& g = textures[t->id()];
        g.lastUsed = frame;
        if (g.version == t->version()) return g.id;
        if (!g.id) glGenTextures(1, &g.id);
        glBindTexture(GL_TEXTURE_2D, g.id);
        // Rows go in bottom row first so that v = 0 is the bottom of the picture.
        const int w = t->width(), h = t->height();
        // The upload reads this copy, not the texture, because the decoded pixels are released
        // before glTexImage2D runs. In a picture 4 rows high, row 0 of the copy is row 3 of the
        // source.
        std::vector<std::uint8_t> flipped(t->pixels().size());
        const std::size_t row = static_cast<std::size_t>(w) * 4;
        for (int y = 0; y < h; ++y)
            std::copy_n(&t->pixels()[static_cast<std::size_t>(h - 1 - y) * row], row, &flipped[y * row]);
        // From here the GPU holds the picture; one from a file is decoded again if it is needed.
        t->releaseDecodedPixels();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        // The repeat and clamp samplers use mipmaps when shrinking, and a texture lacking its
        // smaller levels would be incomplete for them and not sample properly.
        glGenerateMipmap(GL_TEXTURE_2D);
        g.version = t->version();
        return g.id;
    }

    // Frees the GPU copies not drawn for a while (all of them with `everything`).
    void purge(bool everything = false) {
        // Something purged and then drawn again simply gets a new entry and a fresh upload. Run
        // this between passes, not during one, since drawItems holds a pointer into the map.
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (everything || frame - it->second.lastUsed > kKeepUnused) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ibo);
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

    // GL can hold several error flags and returns one at a time, so the rest are drained;
    // otherwise a later check would report them under the wrong place. Only the first error in the
    // backend's life is logged, so a fault repeated in each frame does not flood the log.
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

    void useProgram(GLuint id) {
        if (id == currentProgram) return;
        glUseProgram(id);
        currentProgram = id;
    }

    // Draws the items in the order given. The caller must have set blending, depth state, texture
    // unit 0 and the per-pass uniforms of both programs. An item without a mesh or indices is
    // skipped, but its material is used unchecked and must be set.
    void drawItems(const std::vector<DrawItem>& items) {
        for (const DrawItem& item : items) {
            if (!item.mesh || item.mesh->indices().empty()) continue;
            const Material& m = *item.material;
            const GpuMesh* g = gpuMesh(*item.mesh);
            // A cutoff reads the texture's alpha (white without one), so it needs the texture.
            const bool cutoff = m.hasFloat("_Cutoff");
            const bool textured =
                cutoff || (m.mainTexture && m.mainTexture->width() > 0 && m.mainTexture->height() > 0);
            const SceneProgram& p = scenePrograms[textured ? 1 : 0];
            useProgram(p.id);
            glUniformMatrix4fv(p.model, 1, GL_FALSE, item.model.data());
            float nm[9];
            normalMatrix(item.model, nm);
            glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, nm);
            Color c{m.color.r * item.tint.r, m.color.g * item.tint.g, m.color.b * item.tint.b, m.color.a * item.tint.a};
            glUniform4f(p.color, c.r, c.g, c.b, c.a);
            glUniform1i(p.lit, m.shading == Shading::Lit ? 1 : 0);
            if (textured) {
                glUniform4f(p.uvTransform, m.mainTextureOffset.x, m.mainTextureOffset.y, m.mainTextureScale.x,
                            m.mainTextureScale.y);
                // A negative value switches the cutoff off in the shader. The clamp keeps a
                // material's own value from falling below 0 and being taken for that.
                glUniform1f(p.cutoff, cutoff ? std::clamp(m.getFloat("_Cutoff"), 0.0f, 1.0f) : -1.0f);
                glBindTexture(GL_TEXTURE_2D, gpuTexture(m.mainTexture.get()));
                // The sampler object overrides the texture's own wrap and filter settings, so one
                // uploaded picture can repeat on one item and clamp on another.
                glBindSampler(0, item.clampTexture ? clampSampler : repeatSampler);
            }
            // Even with culling off, the front-face setting below matters: the fragment shader
            // reads gl_FrontFacing to decide which way the normal points.
            if (item.twoSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            // A mirrored model turns its triangles over.
            glFrontFace(determinant3(item.model) < 0 ? GL_CCW : GL_CW);
            glBindVertexArray(g->vao);
            glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
        }
    }

    // Dynamic resolution is used only without multisampling (a real GPU keeps both).
    bool scaled() const { return sceneScale < 1.0f && samples == 0; }

    // Setting the size back to 0 along with the names makes ensureSceneTarget() build a new
    // target.
    void destroySceneTarget() {
        if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
        if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
        if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
        sceneFbo = sceneColor = sceneDepth = 0;
        sceneWidth = sceneHeight = 0;
    }

    // The smaller target of the scaled scene, made (again) for the frame's size and the scale.
    void ensureSceneTarget() {
        // A 1280x720 frame at scale 0.75 gives 960x540. At least one pixel is kept each way,
        // however small the frame.
        const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * sceneScale)));
        const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * sceneScale)));
        // Changes of scale that round to the same size reuse the target. This path binds nothing,
        // so the caller binds sceneFbo itself.
        if (sceneFbo && w == sceneWidth && h == sceneHeight) return;
        destroySceneTarget();
        sceneWidth = w;
        sceneHeight = h;
        glGenFramebuffers(1, &sceneFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glGenRenderbuffers(1, &sceneColor);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
        glGenRenderbuffers(1, &sceneDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        checkComplete("scaled scene");
    }

    // Makes the frame's target hold the frame so far, before screen quads go on it or it is
    // shown or read: the scaled scene put up at full size, or black when nothing drew into it.
    void finishScene() {
        // The stretched scene covers the whole frame, so it must go up before the screen quads: a
        // scaled pass drawn after them would cover them at the next call. Clearing the flag first
        // makes further calls do nothing until another pass is drawn.
        if (scenePending) {
            scenePending = false;
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
            glDisable(GL_SCISSOR_TEST);
            // Linear filtering is allowed for colour only, so the scene's depth stays behind.
            // Screen quads draw without a depth test and do not miss it.
            glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
            frameStarted = true;
            needsResolve = true;
        }
        if (!frameStarted) {
            glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, width, height);
            // glClear obeys the depth mask, and with writing switched off the depth buffer would
            // keep its old contents.
            glDepthMask(GL_TRUE);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            frameStarted = true;
            needsResolve = true;
        }
    }
};

// Needs a current GL context. It settles the renderer's limits first, because the shader variants,
// the sample count and direct drawing all follow from them, and creates the frame's targets last.
// A shader, framebuffer or GL error throws.
GLBackend::GLBackend(int width, int height, Options options) : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.options = std::move(options);
    d.width = std::max(1, width);
    d.height = std::max(1, height);
    d.presentWidth = d.width;
    d.presentHeight = d.height;
    // Drops errors left by earlier users of the context, which the check at the end of this
    // constructor would otherwise throw for.
    while (glGetError() != GL_NO_ERROR) {
    }

    if (const GLubyte* r = glGetString(GL_RENDERER)) d.renderer = reinterpret_cast<const char*>(r);
    d.software = isSoftwareRenderer(d.renderer);
    d.vertexLighting = d.software;

    for (int textured = 0; textured < 2; ++textured) {
        std::string defines = textured ? "#define TEXTURED 1\n" : "";
        Impl::QuadProgram& q = d.quadPrograms[textured];
        q.id = link(kQuadVertex, kQuadFragment, d.options.gles, "screen quad", defines);
        q.screenSize = glGetUniformLocation(q.id, "uScreenSize");
        q.texture = glGetUniformLocation(q.id, "uTexture");
        // Added after the quad program is linked, since quads have no lighting; only the scene
        // program gets this define.
        if (d.vertexLighting) defines += "#define VERTEX_LIGHTING 1\n";
        Impl::SceneProgram& p = d.scenePrograms[textured];
        p.id = link(kSceneVertex, kSceneFragment, d.options.gles, "scene", defines);
        auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
        p.model = u("uModel");
        p.viewProjection = u("uViewProjection");
        p.normalMatrix = u("uNormalMatrix");
        p.uvTransform = u("uUVTransform");
        p.texture = u("uTexture");
        p.color = u("uColor");
        p.lit = u("uLit");
        p.cutoff = u("uCutoff");
        p.ambient = u("uAmbient");
        p.lightDirection = u("uLightDirection");
        p.lightColor = u("uLightColor");
        // glUniform1i acts on the program in use, so each is bound before its sampler is pointed
        // at texture unit 0, the unit all drawing here uses. The setting stays with the program
        // and is not repeated per frame.
        glUseProgram(p.id);
        glUniform1i(p.texture, 0);
        glUseProgram(q.id);
        glUniform1i(q.texture, 0);
    }
    glUseProgram(0);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 8 samples where the driver allows 4 gives 4, and asking for 1 gives 0. The next
    // line also drops multisampling on a software rasteriser unless the options insist on it.
    d.samples = d.options.msaaSamples > 1 ? std::min(d.options.msaaSamples, static_cast<int>(maxSamples)) : 0;
    if (d.samples < 2 || (d.software && !d.options.msaaInSoftware)) d.samples = 0;
    // Direct drawing needs a swap to show the frame, and no multisampling, since there is then no
    // separate target to resolve from.
    d.direct = d.options.drawToWindow && d.options.swap && d.samples == 0;

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &d.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, d.whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glGenerateMipmap(GL_TEXTURE_2D);

    // Software rasterisers sample one mipmap level (bilinear) instead of blending two.
    const GLint minified = d.software ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
    auto sampler = [](GLuint& id, GLint wrap, GLint minFilter) {
        glGenSamplers(1, &id);
        glSamplerParameteri(id, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(id, GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER, minFilter);
        glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    };
    sampler(d.repeatSampler, GL_REPEAT, minified);
    sampler(d.clampSampler, GL_CLAMP_TO_EDGE, minified);
    sampler(d.quadSampler, GL_CLAMP_TO_EDGE, GL_LINEAR);

    glGenVertexArrays(1, &d.quadVao);
    glGenBuffers(1, &d.quadVbo);
    // Recorded once: each attribute keeps the buffer bound here, so drawScreenQuads only has to
    // refill quadVbo.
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

// The GL context must still be current, as all of these calls go to it. purge(true) removes the
// mesh and texture copies whatever their age.
GLBackend::~GLBackend() {
    Impl& d = *impl_;
    d.purge(true);
    d.destroyTargets();
    glDeleteTextures(1, &d.whiteTexture);
    d.destroySceneTarget();
    glDeleteSamplers(1, &d.repeatSampler);
    glDeleteSamplers(1, &d.clampSampler);
    glDeleteSamplers(1, &d.quadSampler);
    glDeleteVertexArrays(1, &d.quadVao);
    glDeleteBuffers(1, &d.quadVbo);
    for (auto& p : d.scenePrograms) glDeleteProgram(p.id);
    for (auto& q : d.quadPrograms) glDeleteProgram(q.id);
}

const char* GLBackend::name() const { return impl_->options.gles ? "OpenGL ES 3" : "OpenGL 3.3"; }

int GLBackend::msaaSamples() const { return impl_->samples; }
bool GLBackend::drawsToWindow() const { return impl_->direct; }
const std::string& GLBackend::rendererName() const { return impl_->renderer; }
bool GLBackend::softwareRenderer() const { return impl_->software; }

// Tells whether lowering the scale is meant for this renderer, whatever the scale is now. scaled()
// does not ask about software: on a GPU without multisampling a scale below 1 still takes effect.
bool GLBackend::scalesScene() const { return impl_->software && impl_->samples == 0; }

void GLBackend::setSceneScale(float scale) {
    // NaN would pass through std::clamp unchanged, so a value that is not finite means full size.
    // Set the scale between frames: a change between two scaled passes can rebuild the target and
    // lose the first one's picture.
    impl_->sceneScale = std::isfinite(scale) ? std::clamp(scale, kMinSceneScale, 1.0f) : 1.0f;
}

// The scale really in effect: 1 while multisampling is on, whatever was set.
float GLBackend::sceneScale() const { return impl_->scaled() ? impl_->sceneScale : 1.0f; }

void GLBackend::setPresentSize(int width, int height) {
    impl_->presentWidth = std::max(1, width);
    impl_->presentHeight = std::max(1, height);
}

// Starts a frame: counts it, rebuilds the targets when the size differs, and resets the GL state
// and flags that the passes build on. Call it before the frame's passes and quads, and endFrame()
// after them.
void GLBackend::beginFrame(int width, int height) {
    Impl& d = *impl_;
    ++d.frame;
    width = std::max(1, width);
    height = std::max(1, height);
    if (width != d.width || height != d.height) {
        d.width = width;
        d.height = height;
        d.createTargets();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, d.drawFbo);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, d.width, d.height);
    glDepthMask(GL_TRUE);
    // glClear and drawing both obey the colour mask, so one left partly off by other users of the
    // context would lose channels.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Not cleared yet: a first pass that covers the frame with its own clear paints it once.
    d.frameStarted = d.sceneStarted = d.scenePending = false;
    d.frameShown = false;
    d.currentProgram = 0; // others (the overlay) may have used programs since
    d.needsResolve = true;
    // Runs before anything is drawn, so no pointer from gpuMesh() is in use while entries are
    // erased.
    if (d.frame % kPurgeEvery == 0) d.purge();
}

// Draws one camera: picks the target, clears what the pass asks for, then draws the opaque items
// and the transparent ones over them. Passes of one frame add up in the same target, in the order
// of the calls. An empty rectangle returns before it can count as the frame's first pass.
void GLBackend::drawPass(const RenderPass& pass) {
    Impl& d = *impl_;
    if (pass.width <= 0 || pass.height <= 0) return;
    d.currentProgram = 0;
    // The target: the smaller one of a scaled scene (the viewport scaled with it), or the frame.
    const bool scaled = d.scaled();
    int targetW = d.width, targetH = d.height;
    int x = pass.x, y = pass.y, w = pass.width, h = pass.height;
    if (scaled) {
        d.ensureSceneTarget();
        targetW = d.sceneWidth;
        targetH = d.sceneHeight;
        auto map = [](int v, int from, int to) {
            return static_cast<int>(std::lround(static_cast<double>(v) * to / std::max(1, from)));
        };
        // Both edges are mapped and the size taken from them, so neighbouring cameras still meet.
        // In a frame 1000 wide drawn at 500, passes 333 and 667 wide get 0..167 and 167..500;
        // rounding the widths by themselves would give 167 + 334 = 501.
        const int x1 = map(pass.x + pass.width, d.width, targetW), y1 = map(pass.y + pass.height, d.height, targetH);
        x = map(pass.x, d.width, targetW);
        y = map(pass.y, d.height, targetH);
        w = std::max(1, x1 - x);
        h = std::max(1, y1 - y);
        glBindFramebuffer(GL_FRAMEBUFFER, d.sceneFbo);
        d.scenePending = true;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, d.drawFbo);
    }
    // A reference, so that setting it below marks whichever target this pass draws into.
    bool& started = scaled ? d.sceneStarted : d.frameStarted;
    const bool coversAll = x <= 0 && y <= 0 && x + w >= targetW && y + h >= targetH;
    glDepthMask(GL_TRUE);
    if (!started && !(coversAll && pass.clear == CameraClearFlags::SolidColor)) {
        // The frame starts black where this pass does not paint it.
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, targetW, targetH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    started = true;
    glViewport(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor, so this is what keeps a camera's clear
    // inside its own rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    if (pass.clear == CameraClearFlags::SolidColor) {
        // Alpha is written as 1 whatever the background colour says, so the frame stays opaque.
        glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (pass.clear == CameraClearFlags::Depth) {
        // Colour is kept, so this camera draws over the earlier ones without being hidden by their
        // depth.
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    Matrix4x4 viewProjection = pass.projection * pass.view;
    const Lighting& l = pass.lighting;
    // Without a light its colour is black and only the ambient light remains; the direction is
    // then just a valid unit vector for the shader.
    Vector3 dir = l.hasLight ? l.lightDirection : Vector3{0, 0, 1};
    Color lc = l.hasLight ? l.lightColor : Color::black();
    // Uniforms belong to a program, and drawItems switches between the two as items need, so both
    // get the pass's values now.
    for (const Impl::SceneProgram& p : d.scenePrograms) {
        d.useProgram(p.id);
        glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, viewProjection.data());
        glUniform3f(p.ambient, l.ambient.r, l.ambient.g, l.ambient.b);
        glUniform3f(p.lightDirection, dir.x, dir.y, dir.z);
        glUniform3f(p.lightColor, lc.r, lc.g, lc.b);
    }
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);

    glDisable(GL_BLEND);
    d.drawItems(pass.opaque);

    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque frame stays opaque: 0.25 over 1 gives 0.25 +
    // 0.75 = 1, where the colour factors would give 0.0625 + 0.75 = 0.8125.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent items are still hidden by opaque ones in front, but write no depth, so they do
    // not cut holes in each other. They blend in list order, which therefore matters.
    glDepthMask(GL_FALSE);
    d.drawItems(pass.transparent);

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glFrontFace(GL_CW);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, d.drawFbo);
    d.needsResolve = true;
    d.checkErrors("while drawing a camera pass");
}

// Draws flat quads over the frame at its full size, in list order. They belong after the frame's
// camera passes. An empty list returns at once and leaves the scaled scene to be put up by
// endFrame().
void GLBackend::drawScreenQuads(const std::vector<ScreenQuad>& quads) {
    Impl& d = *impl_;
    if (quads.empty()) return;
    d.currentProgram = 0;
    d.finishScene();
    glBindFramebuffer(GL_FRAMEBUFFER, d.drawFbo);
    glViewport(0, 0, d.width, d.height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const Impl::QuadProgram& q : d.quadPrograms) {
        d.useProgram(q.id);
        glUniform2f(q.screenSize, static_cast<float>(d.width), static_cast<float>(d.height));
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(d.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo);

    // Consecutive quads with the same texture go in one draw; order is kept (later on top).
    std::vector<QuadVertex>& batch = d.quadBatch;
    std::size_t i = 0;
    while (i < quads.size()) {
        const Texture* tex = quads[i].texture.get();
        const bool textured = tex && tex->width() > 0 && tex->height() > 0;
        // A picture 256 wide shown whole across 100 pixels is below the 128 limit and uses
        // mipmaps. One such quad switches the whole batch, as a draw call has a single sampler.
        bool minified = false; // drawn at less than half its size somewhere: mipmaps then
        batch.clear();
        // A batch ends where the texture pointer changes; untextured quads share a null pointer
        // and batch together too. The first quad always matches, so the outer loop moves on each
        // time.
        for (; i < quads.size() && quads[i].texture.get() == tex; ++i) {
            const ScreenQuad& q = quads[i];
            if (textured) {
                const float across = Vector2::distance(q.corners[0], q.corners[1]);
                const float up = Vector2::distance(q.corners[0], q.corners[3]);
                minified = minified ||
                           across < 0.5f * std::fabs(q.uvMax.x - q.uvMin.x) * static_cast<float>(tex->width()) ||
                           up < 0.5f * std::fabs(q.uvMax.y - q.uvMin.y) * static_cast<float>(tex->height());
            }
            const Vector2 uv[4] = {
                {q.uvMin.x, q.uvMin.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMin.x, q.uvMax.y}};
            // Two triangles, 0-1-2 and 0-2-3, share the diagonal from corner 0 to corner 2.
            // Culling is off, so corners may run either way round.
            for (int k : {0, 1, 2, 0, 2, 3})
                batch.push_back(
                    {q.corners[k].x, q.corners[k].y, uv[k].x, uv[k].y, q.color.r, q.color.g, q.color.b, q.color.a});
        }
        d.useProgram(d.quadPrograms[textured ? 1 : 0].id);
        if (textured) {
            glBindTexture(GL_TEXTURE_2D, d.gpuTexture(tex));
            glBindSampler(0, minified ? d.clampSampler : d.quadSampler);
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(QuadVertex)), batch.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.size()));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    d.needsResolve = true;
    d.checkErrors("while drawing screen quads");
}

// Completes the frame and shows it. Drawn directly, it only has to be swapped; with a separate
// target it is first copied to the window; with no swap function it stays in the target to be
// read.
void GLBackend::endFrame() {
    Impl& d = *impl_;
    d.finishScene();
    d.resolve();
    d.frameShown = true;
    if (d.direct) {
        d.options.swap();
    } else if (d.options.swap) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        // Equal sizes copy pixel for pixel; otherwise, such as 1280x720 shown at 1920x1080, linear
        // filtering smooths the stretch.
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

// Returns the frame as tightly packed RGB and sets width and height to its own size, not the
// window's. It completes the scene and resolves it first, so it can be called before endFrame().
std::vector<std::uint8_t> GLBackend::readPixelsRGB(int& width, int& height) {
    Impl& d = *impl_;
    width = d.width;
    height = d.height;
    if (d.direct && d.frameShown) {
        // The window's buffer holds nothing once it is shown.
        if (!d.shownReadLogged) {
            d.shownReadLogged = true;
            Log::warning("render: frames go straight to the window and are read back only while they are made "
                         "(at the end of the frame); this capture is black");
        }
        return std::vector<std::uint8_t>(static_cast<std::size_t>(d.width) * d.height * 3, 0);
    }
    d.finishScene();
    d.resolve();
    // Read with four channels, a format ES accepts for reading such a target too; the alpha is
    // dropped in the loop below.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(d.width) * d.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, d.width, d.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, d.drawFbo);
    d.checkErrors("while reading pixels");
    // GL rows come bottom-up; pictures go top row first.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(d.width) * d.height * 3);
    for (int y = 0; y < d.height; ++y) {
        // Picture row 0 comes from GL row height - 1, the top of the screen.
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

/*
 * Draws meshes, shadows, lines, particles and 2D quads through OpenGL 3.3, on the screen or into
 * render textures. A frame runs from BeginFrame to EndFrame, with camera passes and 2D passes
 * between them. Draw calls fetch GPU copies from caches keyed by id, which upload again when the
 * source's version changes; EndFrame frees the copies whose sources have died. Quads gather in a
 * batch until their state or the pass changes. The calls share a record of the GL state, so code
 * that changes recorded state by direct GL calls must reset that record. The context must be
 * current throughout.
 */
#include "engine/render/GlRenderBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>
#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/render/GlShaderSources.h"
#include "engine/render/RenderSettings.h"

namespace engine {
namespace {

// The version of a cache entry that has uploaded nothing yet. It differs from any version counted
// up from a small number, so first use goes through the upload path.
constexpr std::uint64_t kNoVersion = ~std::uint64_t{0};
// Line sets are keyed by their renderer, which the backend cannot watch die; a set not drawn for
// this many frames is let go (drawing it again just uploads it again).
constexpr int kLineIdleFrames = 120;

using Life = std::weak_ptr<detail::LifeState>;
// The cache holds its source's life state weakly, so it does not prolong it. A state that has been
// freed and one that is marked no longer alive both count as dead.
bool Dead(const Life& life) {
    auto l = life.lock();
    return !l || !l->alive;
}

GLenum ToGl(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::DstColor: return GL_DST_COLOR;
        case BlendFactor::SrcColor: return GL_SRC_COLOR;
        case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DstAlpha: return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::SrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
        case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    }
    // Reached only by a value outside the enumerators listed above.
    return GL_ONE;
}

// Packs the scale into x and y and the offset into z and w. DrawMesh relies on this order when it
// replaces the offsets alone.
Vector4 ST(const Material& m, std::string_view tex) {
    Vector2 s = m.GetTextureScale(tex), o = m.GetTextureOffset(tex);
    return {s.x, s.y, o.x, o.y};
}

// Accepts a null material, which lines and particles may have, and gives the fallback for it as
// for a missing property.
Color ColorOr(const Material* m, std::string_view prop, Color fallback) {
    return m && m->HasProperty(prop) ? m->GetColor(prop) : fallback;
}

float FloatOr(const Material& m, std::string_view prop, float fallback) { return m.GetNumber(prop, fallback); }

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// One interleaved vertex of the mesh buffer, uploaded byte for byte. MeshOf describes its fields
// to GL by offsetof, so a field added here also needs an attribute there and in the shader.
struct MeshVertex {
    float pos[3];
    float normal[3];
    float uv[2];
    std::uint8_t color[4];
};
// 12 + 12 + 8 + 4 bytes: the check fails if the compiler puts padding in or a field changes size.
static_assert(sizeof(MeshVertex) == 36);

// Each vertex knows its own end of the segment and the opposite one, so the vertex shader has the
// line's direction at hand. corner holds the side (-1 or 1) and which end it is (0 or 1).
struct LineVertex {
    float pos[3];
    float other[3];
    float corner[2];
};

// The four vertices of a particle differ only in corner. Centre and size are sent unexpanded, so
// the corners need no camera axes on the CPU.
struct ParticleVertex {
    float center[3];
    float corner[2];
    std::uint8_t color[4];
    float size;
};

// A 2D vertex carries a second pair of texture coordinates, so that the mask can be placed
// independently of the picture.
struct UiVertex {
    float pos[2];
    float uv[2];
    std::uint8_t color[4];
    float maskUv[2];
};

void PutColor(std::uint8_t out[4], const Color& c) {
    Color32 c32 = ToColor32(c);
    out[0] = c32.r;
    out[1] = c32.g;
    out[2] = c32.b;
    out[3] = c32.a;
}

// Gives 0 and fills `log` on failure, with the shader already deleted, so the caller has nothing
// to release. The message is cut at 2047 characters; the zeroed buffer keeps it terminated.
GLuint Compile(GLenum type, const char* source, std::string& log) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vs, const char* fs, std::string& log) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, log);
    if (!f) {
        // The vertex shader has compiled by now and belongs to no program yet, so it must be
        // released here.
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // GL keeps a deleted shader for as long as it is attached, so from here on the program alone
    // decides how long both live, whether linking succeeds or not.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        log = buf;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The program for the wood materials, with the uniform locations looked up once after linking.
// Locate must run after a successful link and before the first draw.
struct LitProgram {
    GLuint id = 0;
    GLint model, viewProj, normalMatrix, mainST, bumpST, roughST, color, hasBump, bumpScale, roughness, emission, cameraPos,
        hasDir, dirDir, dirColor, pointCount, pointPos, pointColor, pointRange, ambient, cutoff, premultiply;
    // The camera pass whose uniforms this program holds. Impl counts passes from 0 and BeginCamera
    // increments before drawing, so 0 never matches a real pass.
    std::uint64_t passSerial = 0;
    void Locate() {
        // A name the linker dropped as unused gives -1, and GL ignores uniform calls on -1, so no
        // location needs a test later.
        auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
        model = u("uModel");
        viewProj = u("uViewProj");
        normalMatrix = u("uNormalMatrix");
        mainST = u("uMainST");
        bumpST = u("uBumpST");
        roughST = u("uRoughST");
        color = u("uColor");
        hasBump = u("uHasBump");
        bumpScale = u("uBumpScale");
        roughness = u("uRoughness");
        emission = u("uEmission");
        cameraPos = u("uCameraPos");
        hasDir = u("uHasDir");
        dirDir = u("uDirDir");
        dirColor = u("uDirColor");
        pointCount = u("uPointCount");
        pointPos = u("uPointPos");
        pointColor = u("uPointColor");
        pointRange = u("uPointRange");
        ambient = u("uAmbient");
        cutoff = u("uCutoff");
        premultiply = u("uPremultiply");
        // glUniform writes to the program in use, hence this call first. The sampler units stay
        // with the program, so they are set once here and must agree with the units DrawMesh
        // binds.
        glUseProgram(id);
        glUniform1i(u("uMainTex"), 0);
        glUniform1i(u("uBumpMap"), 1);
        glUniform1i(u("uRoughMap"), 2);
    }
};

// The program for materials without lighting. DrawShadow uses it too, so each of them must set the
// uniforms the other may have changed.
struct UnlitProgram {
    GLuint id = 0;
    GLint model, viewProj, mainST, color, cutoff, premultiply, hasBackTex;
    std::uint64_t passSerial = 0;
    void Locate() {
        auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
        model = u("uModel");
        viewProj = u("uViewProj");
        mainST = u("uMainST");
        color = u("uColor");
        cutoff = u("uCutoff");
        premultiply = u("uPremultiply");
        hasBackTex = u("uHasBackTex");
        glUseProgram(id);
        glUniform1i(u("uMainTex"), 0);
        // The back picture has unit 3, clear of the units the lit program samples.
        glUniform1i(u("uBackTex"), 3);
    }
};

// The program that widens segments into quads. It works in pixels, which is why it takes the
// viewport size beside the combined matrix.
struct LineProgram {
    GLuint id = 0;
    GLint mvp, viewport, width, extend, color, premultiply;
    void Locate() {
        auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
        mvp = u("uMVP");
        viewport = u("uViewport");
        width = u("uWidth");
        extend = u("uExtend");
        color = u("uColor");
        premultiply = u("uPremultiply");
        glUseProgram(id);
        glUniform1i(u("uTex"), 0);
    }
};

// Takes view and projection separately rather than multiplied together, as DrawParticles supplies
// them from the stored pass.
struct ParticleProgram {
    GLuint id = 0;
    GLint view, proj, color, premultiply;
    void Locate() {
        auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
        view = u("uView");
        proj = u("uProj");
        color = u("uColor");
        premultiply = u("uPremultiply");
        glUseProgram(id);
        glUniform1i(u("uTex"), 0);
    }
};

struct UiProgram {
    GLuint id = 0;
    GLint target, hasMask, dissolve, blur, texel;
    void Locate() {
        auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
        target = u("uTarget");
        hasMask = u("uHasMask");
        dissolve = u("uDissolve");
        blur = u("uBlur");
        texel = u("uTexel");
        glUseProgram(id);
        glUniform1i(u("uTex"), 0);
        glUniform1i(u("uMask"), 1);
    }
};

// One direction of the blur at a time: `step` is the offset between samples in texture
// coordinates, with one of its components 0.
struct BlurProgram {
    GLuint id = 0;
    GLint step;
    void Locate() {
        step = glGetUniformLocation(id, "uStep");
        glUseProgram(id);
        glUniform1i(glGetUniformLocation(id, "uTex"), 0);
    }
};

// The GPU copy of a mesh, current while `version` equals the mesh's. The byte counts are the
// buffers' capacities and may exceed what the present mesh fills.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    std::uint64_t version = kNoVersion;
    GLsizeiptr vboBytes = 0, eboBytes = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;  // first index, count per sub-mesh
    Life life;
};

struct GpuTexture {
    GLuint tex = 0;
    std::uint64_t version = kNoVersion;
    int width = 0, height = 0;
    FilterMode filter = FilterMode::Bilinear;
    TextureWrapMode wrap = TextureWrapMode::Repeat;
    // filter and wrap start out with values a texture may really have, so a comparison alone would
    // skip the first setup; this flag forces it.
    bool samplerSet = false;
    Life life;
};

// A framebuffer with its colour texture and, when depthBits is above 0, a depth renderbuffer. It
// serves render textures, the scaled scene and the blur's scratch picture; the last two have no
// source, so their life and version stay unused.
struct GpuTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, depthBits = -1;
    std::uint64_t version = kNoVersion;
    FilterMode filter = FilterMode::Bilinear;
    Life life;
};

struct GpuLine {
    GLuint vao = 0, vbo = 0, ebo = 0;
    std::uint64_t version = kNoVersion;
    GLsizeiptr vboBytes = 0, eboBytes = 0;
    GLsizei indexCount = 0;
    // The frame of the latest draw, refreshed by LineOf even when nothing is uploaded; Sweep
    // measures idleness from it.
    int lastFrame = 0;
};

// The few pieces of fixed-function state every draw sets, remembered so that a run of similar
// draws does not repeat them.
struct StateCache {
    // The fields are ints rather than bools because -1 means unknown: it equals neither 0 nor 1,
    // so the next request reaches GL.
    int blend = -1;  // 0 off, 1 on
    GLenum src = 0, dst = 0;
    int depthWrite = -1;
    int depthTest = -1;
    int cull = -1;  // CullMode
    int colorWrite = -1;
    // 0 is a name GL accepts for no program or no array, so the unknown state needs a value that
    // is not handed out in practice.
    GLuint program = ~0u;
    GLuint vao = ~0u;
    void Reset() { *this = StateCache(); }
};

}  // namespace

// Owns the GL objects and the state of the frame, the camera pass and the 2D pass. Its members
// issue GL calls directly, so both using and destroying it need the context current.
struct GlRenderBackend::Impl {
    LitProgram lit;
    UnlitProgram unlit;
    LineProgram line;
    ParticleProgram particle;
    UiProgram ui;
    BlurProgram blur;
    // A core context refuses to draw without a vertex array bound. Blur binds this one, as its
    // full-screen triangle reads no vertex attributes.
    GLuint emptyVao = 0;
    GLuint particleVao = 0, particleVbo = 0;
    GLuint uiVao = 0, uiVbo = 0;
    // One index buffer for particles and 2D quads, since both are runs of four vertices cut into
    // triangles in the same way.
    GLuint quadEbo = 0;
    int quadEboCapacity = 0;  // quads
    GLuint white = 0, flatNormal = 0;
    bool mirrorOnce = false;

    // A pointer to an entry stays valid while others are added, because unordered_map does not
    // move its elements; it does not outlast the entry's removal in Sweep.
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::unordered_map<std::uint64_t, GpuTarget> targets;
    std::unordered_map<std::uint64_t, GpuLine> lines;
    GpuTarget scene;      // the screen's picture at a lower render scale
    GpuTarget blurTemp;   // the blur's half-way picture

    StateCache state;
    Stats stats;
    int frame = 0;

    // The screen this frame.
    int screenW = 1, screenH = 1;
    int sceneW = 1, sceneH = 1;  // at the render scale
    bool scaled = false;
    bool sceneDirty = false;  // drawn to since the last resolve

    // The camera pass.
    bool inCamera = false;
    // A copy, so the draw calls can read the matrices and lighting until the pass ends without
    // relying on the caller's object.
    CameraPass pass;
    Matrix4x4 viewProj{1.f};
    std::uint64_t passSerial = 0;
    // Turns widths given in the target's pixels into those of the framebuffer, which is smaller
    // when the scene is drawn at a lower scale.
    float pixelScale = 1;  // framebuffer pixels per target pixel
    Vector2 viewportSize{1, 1};
    // Whether this pass may use a stencil buffer; without one, shadows are drawn with no overlap
    // test.
    bool passStencil = false;

    // The 2D pass.
    bool in2D = false;
    const RenderTexture* target2D = nullptr;
    GLuint fbo2D = 0;
    // The framebuffer's real size, as opposed to size2D, the units in which quads and clips are
    // given. Flush2D converts clips between them.
    int fbW2D = 1, fbH2D = 1;
    Vector2 size2D{1, 1};
    // The state that quads must share to go out in one draw call. The comparison covers all its
    // fields, so a new uniform that differs between quads belongs here.
    struct BatchKey {
        GLuint tex = 0, mask = 0;
        Vector2 texel{0, 0};
        float dissolve = 0, blur = 0;
        std::optional<Rect> clip;
        bool operator==(const BatchKey&) const = default;
    } batchKey;
    // The vertex lists are kept between calls so that they reuse their memory; each user clears or
    // resizes its list before filling it.
    std::vector<UiVertex> uiVerts;
    std::vector<ParticleVertex> particleVerts;
    std::vector<LineVertex> lineVerts;
    std::vector<std::uint32_t> lineIndices;
    std::vector<MeshVertex> meshVerts;
    std::vector<std::uint32_t> meshIndices;

    // Also runs when Create gives up half-way. Names not yet generated are 0, and GL's delete
    // calls ignore 0.
    ~Impl() {
        for (auto& [id, m] : meshes) FreeMesh(m);
        for (auto& [id, t] : textures) glDeleteTextures(1, &t.tex);
        for (auto& [id, t] : targets) FreeTarget(t);
        for (auto& [id, l] : lines) FreeLine(l);
        FreeTarget(scene);
        FreeTarget(blurTemp);
        GLuint bufs[] = {particleVbo, uiVbo, quadEbo};
        glDeleteBuffers(3, bufs);
        GLuint vaos[] = {emptyVao, particleVao, uiVao};
        glDeleteVertexArrays(3, vaos);
        GLuint texs[] = {white, flatNormal};
        glDeleteTextures(2, texs);
        for (GLuint p : {lit.id, unlit.id, line.id, particle.id, ui.id, blur.id}) glDeleteProgram(p);
    }

    // Leaves the old names in place, so it is meant for an entry that is dropped right afterwards.
    static void FreeMesh(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        GLuint b[] = {m.vbo, m.ebo};
        glDeleteBuffers(2, b);
    }
    static void FreeLine(GpuLine& l) {
        glDeleteVertexArrays(1, &l.vao);
        GLuint b[] = {l.vbo, l.ebo};
        glDeleteBuffers(2, b);
    }
    static void FreeTarget(GpuTarget& t) {
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.color) glDeleteTextures(1, &t.color);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
        // The names are cleared because a target is rebuilt in place: a second call must not
        // delete names that GL may have given out again.
        t.fbo = t.color = t.depth = 0;
    }

    // State ---------------------------------------------------------------------------------------
    void UseProgram(GLuint p) {
        // The record is updated within the call itself, so the two cannot drift apart.
        if (state.program != p) glUseProgram(state.program = p);
    }
    void BindVao(GLuint v) {
        if (state.vao != v) glBindVertexArray(state.vao = v);
    }
    void SetBlend(bool on, GLenum src = GL_ONE, GLenum dst = GL_ZERO) {
        if (state.blend != static_cast<int>(on)) {
            if (on)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            state.blend = on;
        }
        // Factors are compared only while blending is on; switching it off keeps the remembered
        // ones, so switching it on again with the same factors costs one call.
        if (on && (state.src != src || state.dst != dst)) {
            // Alpha accumulates as coverage, so a target read back keeps a usable alpha channel.
            glBlendFuncSeparate(src, dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            state.src = src;
            state.dst = dst;
        }
    }
    void SetDepth(bool test, bool write) {
        // GL writes no depth while the test is off, whatever the mask says. Code that wants to
        // write depth without comparing needs the test on with GL_ALWAYS.
        if (state.depthTest != static_cast<int>(test)) {
            if (test)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
            state.depthTest = test;
        }
        if (state.depthWrite != static_cast<int>(write)) {
            glDepthMask(write ? GL_TRUE : GL_FALSE);
            state.depthWrite = write;
        }
    }
    void SetCull(CullMode c) {
        int v = static_cast<int>(c);
        if (state.cull == v) return;
        if (c == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            // The side is relative to the winding Create sets, where clockwise triangles face
            // front.
            glCullFace(c == CullMode::Front ? GL_FRONT : GL_BACK);
        }
        state.cull = v;
    }
    void SetColorWrite(bool on) {
        // The mask applies to glClear as well as to draws, so passes switch it on before they
        // clear.
        if (state.colorWrite == static_cast<int>(on)) return;
        GLboolean b = on ? GL_TRUE : GL_FALSE;
        glColorMask(b, b, b, b);
        state.colorWrite = on;
    }
    void ApplyMaterialBlend(const Material& m) {
        BlendFactor s = m.srcBlend(), d = m.dstBlend();
        // One and Zero replace the target's colour, which is the same as not blending, so blending
        // is switched off for them.
        SetBlend(!(s == BlendFactor::One && d == BlendFactor::Zero), ToGl(s), ToGl(d));
    }

    // Caches -------------------------------------------------------------------------------------
    void EnsureQuadIndices(int quads) {
        if (quads <= quadEboCapacity) return;
        // Doubling keeps a slowly growing batch from rebuilding the buffer each time: from 1024, a
        // need of 1500 gives 2048, while 5000 gives exactly 5000.
        int cap = std::max(quads, std::max(1024, quadEboCapacity * 2));
        std::vector<std::uint32_t> idx(static_cast<std::size_t>(cap) * 6);
        for (int q = 0; q < cap; ++q) {
            std::uint32_t b = static_cast<std::uint32_t>(q) * 4;
            std::uint32_t* o = &idx[static_cast<std::size_t>(q) * 6];
            // Two triangles sharing the diagonal from the first to the third corner. Quad 1 has
            // base 4 and gives 4, 5, 6 and 4, 6, 7.
            o[0] = b, o[1] = b + 1, o[2] = b + 2, o[3] = b, o[4] = b + 2, o[5] = b + 3;
        }
        // The buffer belongs to both stream VAOs; bind it through one so neither loses it.
        BindVao(uiVao);
        // The element binding is part of the bound vertex array. The buffer keeps its name when it
        // gets new storage, so the particle array sees the larger contents without being touched.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadEbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(), GL_STATIC_DRAW);
        quadEboCapacity = cap;
    }

    GLuint TextureOf(const Texture2D* t) {
        if (!t || t->width() <= 0 || t->height() <= 0) return white;
        auto [it, fresh] = textures.try_emplace(t->InstanceId());
        GpuTexture& g = it->second;
        if (fresh) {
            glGenTextures(1, &g.tex);
            g.life = t->lifeState();
        }
        // The usual case: neither pixels nor sampling have changed, so no GL call is made at all.
        if (g.version == t->version() && g.width == t->width() && g.height == t->height() && g.samplerSet &&
            g.filter == t->filterMode && g.wrap == t->wrapMode)
            return g.tex;
        UploadUnit();
        glBindTexture(GL_TEXTURE_2D, g.tex);
        const bool mips = t->filterMode == FilterMode::Trilinear;
        // Pixels and sampling are checked separately, so changing only the filter or wrap mode
        // does not send the picture again.
        if (g.version != t->version() || g.width != t->width() || g.height != t->height()) {
            std::vector<Color32> px = t->GetPixels32();
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            // Storage of the same size is refilled in place. A new entry has size 0 × 0 and so
            // takes the other branch, which allocates.
            if (g.width == t->width() && g.height == t->height())
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width(), t->height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            else
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            // The smaller levels are computed from the picture and go stale when it changes, so
            // they are rebuilt with each upload.
            if (mips) glGenerateMipmap(GL_TEXTURE_2D);
            g.version = t->version();
            g.width = t->width();
            g.height = t->height();
            ++stats.textureUploads;
        }
        if (!g.samplerSet || g.filter != t->filterMode || g.wrap != t->wrapMode) {
            // A texture that becomes trilinear without new pixels still lacks its smaller levels,
            // and GL treats it as incomplete without them. g.filter holds the old mode until the
            // end of this block.
            if (mips && g.filter != FilterMode::Trilinear) glGenerateMipmap(GL_TEXTURE_2D);
            GLint mag = t->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
            GLint min = t->filterMode == FilterMode::Point ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
            GLint wrap = GL_REPEAT;
            switch (t->wrapMode) {
                case TextureWrapMode::Repeat: wrap = GL_REPEAT; break;
                case TextureWrapMode::Clamp: wrap = GL_CLAMP_TO_EDGE; break;
                case TextureWrapMode::Mirror: wrap = GL_MIRRORED_REPEAT; break;
                // Mirroring just once needs a newer GL or an extension; elsewhere the endless
                // mirror is used, which looks the same up to one repeat on either side of the
                // picture.
                case TextureWrapMode::MirrorOnce: wrap = mirrorOnce ? GL_MIRROR_CLAMP_TO_EDGE : GL_MIRRORED_REPEAT; break;
            }
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            g.filter = t->filterMode;
            g.wrap = t->wrapMode;
            g.samplerSet = true;
        }
        return g.tex;
    }

    // Uploads bind on a unit no draw samples, so they never disturb a draw's bindings.
    static void UploadUnit() { glActiveTexture(GL_TEXTURE0 + 7); }

    // Not recorded in the state cache, so it always issues both calls, and it leaves `unit` as the
    // active one.
    void Bind(int unit, GLuint tex) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, tex);
    }

    // Makes `g` anew at the given size, deleting what it held, so its former picture is lost.
    // False, with a log line, when GL reports the framebuffer incomplete.
    bool BuildTarget(GpuTarget& g, int w, int h, int depthBits, FilterMode filter) {
        // Targets are made in the middle of passes (a texture handle asked for while drawing):
        // whatever framebuffers were bound stay bound.
        GLint drawFbo = 0, readFbo = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
        FreeTarget(g);
        glGenFramebuffers(1, &g.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
        glGenTextures(1, &g.color);
        UploadUnit();
        glBindTexture(GL_TEXTURE_2D, g.color);
        // No pixels are given, so the contents are undefined until something clears or draws over
        // them.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLint f = filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.color, 0);
        if (depthBits > 0) {
            glGenRenderbuffers(1, &g.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
            // From 24 bits up a stencil comes with the depth, and 16 bits go without one.
            // BeginCamera uses the same limit to decide whether shadows may use the stencil, so
            // the two must stay equal.
            if (depthBits >= 24) {
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g.depth);
            } else {
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
            }
        }
        g.width = w;
        g.height = h;
        g.depthBits = depthBits;
        g.filter = filter;
        // Read while the new framebuffer is still bound, since the check concerns whatever is
        // bound at the time.
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFbo));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            LogError(fmt::format("[GlRenderBackend.Target] a {} x {} target with {} depth bits is incomplete (0x{:x})", w, h,
                                 depthBits, status));
            return false;
        }
        return true;
    }

    // Gives the framebuffer of `rt`, rebuilding it when its version, size or depth changes. A new
    // entry has size 0 × 0 and no version, so it is built by the same test.
    GpuTarget& TargetOf(const RenderTexture& rt) {
        auto [it, fresh] = targets.try_emplace(rt.InstanceId());
        GpuTarget& g = it->second;
        if (fresh) g.life = rt.lifeState();
        if (g.version != rt.version() || g.width != rt.width() || g.height != rt.height() || g.depthBits != rt.depthBits()) {
            BuildTarget(g, rt.width(), rt.height(), rt.depthBits(), rt.filterMode);
            g.version = rt.version();
        } else if (g.filter != rt.filterMode) {
            // A change of filter alone is a texture parameter: setting it in place keeps the
            // picture, which a rebuild would lose.
            UploadUnit();
            glBindTexture(GL_TEXTURE_2D, g.color);
            GLint f = rt.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
            g.filter = rt.filterMode;
        }
        return g;
    }

    // Fills a bound buffer, growing it only when the data no longer fits.
    static void UploadBuffer(GLenum target, GLsizeiptr bytes, const void* data, GLsizeiptr& capacity, GLenum usage) {
        // The capacity never shrinks. After 3600 bytes, an upload of 1800 rewrites the first half
        // and leaves the rest stale, which does no harm because draws take their counts from the
        // new data.
        if (bytes > capacity) {
            glBufferData(target, bytes, data, usage);
            capacity = bytes;
        } else if (bytes > 0) {
            glBufferSubData(target, 0, bytes, data);
        }
    }

    // A new vertex array with its vertex and index buffers (nothing bound yet).
    template <class G>
    static void CreateVertexArray(G& g) {
        glGenVertexArrays(1, &g.vao);
        GLuint b[2];
        glGenBuffers(2, b);
        g.vbo = b[0];
        g.ebo = b[1];
    }

    // Gives the GPU copy of `mesh`, set up on first use and filled again when the mesh's version
    // moves on. The pointer is into the cache and holds until Sweep removes the entry.
    GpuMesh* MeshOf(const Mesh& mesh) {
        auto [it, fresh] = meshes.try_emplace(mesh.InstanceId());
        GpuMesh& g = it->second;
        if (fresh) {
            g.life = mesh.lifeState();
            CreateVertexArray(g);
            // The vertex array must be bound first: it records the element buffer and, with each
            // attribute pointer, the vertex buffer bound at that moment. Later uploads can then
            // refill the buffers without describing the layout again.
            BindVao(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
            const GLsizei stride = sizeof(MeshVertex);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, pos)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
            glEnableVertexAttribArray(3);
            // Normalized, so the bytes 0 to 255 reach the shader as 0 to 1.
            glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, color)));
        }
        if (g.version != mesh.version()) {
            const auto& v = mesh.vertices();
            const auto& n = mesh.normals();
            const auto& uv = mesh.uv();
            const auto& c = mesh.colors();
            meshVerts.resize(v.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
                MeshVertex& o = meshVerts[i];
                std::memcpy(o.pos, &v[i], sizeof o.pos);
                // A mesh may lack normals, coordinates or colours, and gets zeros or white
                // instead. A list that is not empty is read with the vertex index, so it needs an
                // entry for each vertex.
                Vector3 nn = n.empty() ? Vector3(0) : n[i];
                std::memcpy(o.normal, &nn, sizeof o.normal);
                Vector2 t = uv.empty() ? Vector2(0) : uv[i];
                std::memcpy(o.uv, &t, sizeof o.uv);
                PutColor(o.color, c.empty() ? Color::White() : c[i]);
            }
            meshIndices.clear();
            g.ranges.clear();
            for (int s = 0; s < mesh.subMeshCount(); ++s) {
                const auto& tris = mesh.GetTriangles(s);
                // The sub-meshes lie one after another in a single index buffer: 12 indices
                // followed by 6 give the ranges (0, 12) and (12, 6).
                g.ranges.emplace_back(static_cast<std::uint32_t>(meshIndices.size()), static_cast<std::uint32_t>(tris.size()));
                for (int i : tris) meshIndices.push_back(static_cast<std::uint32_t>(i));
            }
            // The index upload below goes to the element buffer of the bound vertex array, so this
            // must be the mesh's own.
            BindVao(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            auto vb = static_cast<GLsizeiptr>(meshVerts.size() * sizeof(MeshVertex));
            auto ib = static_cast<GLsizeiptr>(meshIndices.size() * sizeof(std::uint32_t));
            UploadBuffer(GL_ARRAY_BUFFER, vb, meshVerts.data(), g.vboBytes, GL_STATIC_DRAW);
            UploadBuffer(GL_ELEMENT_ARRAY_BUFFER, ib, meshIndices.data(), g.eboBytes, GL_STATIC_DRAW);
            g.version = mesh.version();
            ++stats.meshUploads;
        }
        return &g;
    }

    // Gives the buffers for a line set, keyed by its id and rebuilt when d.version changes.
    // Drawing the same id with different points under an unchanged version shows the old points.
    GpuLine& LineOf(const LineDraw& d) {
        auto [it, fresh] = lines.try_emplace(d.lineId);
        GpuLine& g = it->second;
        g.lastFrame = frame;
        if (fresh) {
            CreateVertexArray(g);
            BindVao(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
            const GLsizei stride = sizeof(LineVertex);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(LineVertex, pos)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(LineVertex, other)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(LineVertex, corner)));
        }
        if (g.version != d.version) {
            lineVerts.clear();
            lineIndices.clear();
            // Points are taken in pairs, each pair a segment of its own rather than part of a
            // strip; 5 points give two segments and the last is left out.
            for (std::size_t s = 0; s + 1 < d.points.size(); s += 2) {
                const Vector3 &a = d.points[s], &b = d.points[s + 1];
                auto base = static_cast<std::uint32_t>(lineVerts.size());
                // Four vertices per segment, two at each end. For the far end `pos` and `other`
                // change places, so seen from there the direction is reversed.
                lineVerts.push_back({{a.x, a.y, a.z}, {b.x, b.y, b.z}, {-1, 0}});
                lineVerts.push_back({{a.x, a.y, a.z}, {b.x, b.y, b.z}, {1, 0}});
                lineVerts.push_back({{b.x, b.y, b.z}, {a.x, a.y, a.z}, {-1, 1}});
                lineVerts.push_back({{b.x, b.y, b.z}, {a.x, a.y, a.z}, {1, 1}});
                // Two triangles that share the edge between vertices 1 and 2.
                for (std::uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u}) lineIndices.push_back(base + k);
            }
            BindVao(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            auto vb = static_cast<GLsizeiptr>(lineVerts.size() * sizeof(LineVertex));
            auto ib = static_cast<GLsizeiptr>(lineIndices.size() * sizeof(std::uint32_t));
            UploadBuffer(GL_ARRAY_BUFFER, vb, lineVerts.data(), g.vboBytes, GL_DYNAMIC_DRAW);
            UploadBuffer(GL_ELEMENT_ARRAY_BUFFER, ib, lineIndices.data(), g.eboBytes, GL_DYNAMIC_DRAW);
            g.indexCount = static_cast<GLsizei>(lineIndices.size());
            g.version = d.version;
        }
        return g;
    }

    // Frame targets -------------------------------------------------------------------------------
    GLuint ScreenFbo() { return scaled ? scene.fbo : 0; }

    void ResolveScene() {
        // Nothing to copy at full scale, or when no camera has drawn to the screen since the last
        // copy.
        if (!scaled || !sceneDirty) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Only colour is copied, stretched to the screen's size; depth stays behind in the scene.
        // Afterwards the screen is the bound framebuffer, so callers that draw elsewhere must bind
        // their own again.
        glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, screenW, screenH, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        sceneDirty = false;
    }

    template <class Map, class Dead_, class Free>
    static void EraseIf(Map& map, Dead_ dead, Free free) {
        for (auto it = map.begin(); it != map.end();) {
            if (dead(it->second)) {
                free(it->second);
                // Erasing invalidates the iterator, so the walk goes on from the one erase
                // returns; the GL objects are freed first, while the entry still exists.
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Deleted names may still be in the state record, and GL may hand them out again. That is why
    // this runs at the end of a frame, and BeginFrame resets the record before the next draws.
    void Sweep() {
        EraseIf(meshes, [](const GpuMesh& m) { return Dead(m.life); }, [](GpuMesh& m) { FreeMesh(m); });
        EraseIf(textures, [](const GpuTexture& t) { return Dead(t.life); }, [](GpuTexture& t) { glDeleteTextures(1, &t.tex); });
        EraseIf(targets, [](const GpuTarget& t) { return Dead(t.life); }, [](GpuTarget& t) { FreeTarget(t); });
        const int now = frame;
        // Lines last drawn in frame 10 are kept through frame 130 and freed at the end of frame
        // 131, when the difference reaches 121.
        EraseIf(lines, [now](const GpuLine& l) { return now - l.lastFrame > kLineIdleFrames; }, [](GpuLine& l) { FreeLine(l); });
    }

    // Camera-level uniforms, once per program per pass.
    void LitPassUniforms() {
        // Uniforms stay with their program, so the camera and lights are sent with the first lit
        // draw of a pass and skipped for the others. The lit program must be in use when this is
        // called.
        if (lit.passSerial == passSerial) return;
        lit.passSerial = passSerial;
        const SceneLighting& L = pass.lighting;
        glUniformMatrix4fv(lit.viewProj, 1, GL_FALSE, &viewProj[0][0]);
        glUniform3fv(lit.cameraPos, 1, &pass.position[0]);
        glUniform1i(lit.hasDir, L.hasDirectional ? 1 : 0);
        // Normalizing a zero vector would divide by zero, so a light without direction shines
        // straight down.
        Vector3 dir = glm::length(L.directionalDirection) > 0 ? glm::normalize(L.directionalDirection) : Vector3(0, -1, 0);
        glUniform3fv(lit.dirDir, 1, &dir[0]);
        glUniform3fv(lit.dirColor, 1, &L.directionalColor[0]);
        glUniform1i(lit.pointCount, L.pointCount);
        // The lights are regrouped from one record per light into one array per property, the form
        // the uniform arrays take. The unused slots are sent too; the count sent above says how
        // many matter.
        Vector3 pos[Light::kMaxPointLights], col[Light::kMaxPointLights];
        float range[Light::kMaxPointLights];
        for (int i = 0; i < Light::kMaxPointLights; ++i) {
            pos[i] = L.points[static_cast<std::size_t>(i)].position;
            col[i] = L.points[static_cast<std::size_t>(i)].color;
            range[i] = L.points[static_cast<std::size_t>(i)].range;
        }
        glUniform3fv(lit.pointPos, Light::kMaxPointLights, &pos[0][0]);
        glUniform3fv(lit.pointColor, Light::kMaxPointLights, &col[0][0]);
        glUniform1fv(lit.pointRange, Light::kMaxPointLights, range);
        glUniform3fv(lit.ambient, 1, &L.ambient[0]);
    }
    void UnlitPassUniforms() {
        // Shadows and unlit meshes share this program, so whichever draws first in a pass sends
        // the matrix for both.
        if (unlit.passSerial == passSerial) return;
        unlit.passSerial = passSerial;
        glUniformMatrix4fv(unlit.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    }

    // 2D ------------------------------------------------------------------------------------------
    void Flush2D() {
        // Draws the gathered quads under batchKey, then empties the list. It must run before the
        // key, the framebuffer or size2D changes, since the quads belong to the old ones, and it
        // expects the 2D target to be bound.
        if (uiVerts.empty()) return;
        const int quads = static_cast<int>(uiVerts.size() / 4);
        EnsureQuadIndices(quads);
        UseProgram(ui.id);
        BindVao(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        // Specifying the whole buffer anew lets the driver give it new storage instead of waiting
        // for an earlier draw that still reads the old contents.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts.size() * sizeof(UiVertex)), uiVerts.data(), GL_STREAM_DRAW);
        glUniform2f(ui.target, size2D.x, size2D.y);
        glUniform1i(ui.hasMask, batchKey.mask ? 1 : 0);
        glUniform1f(ui.dissolve, batchKey.dissolve);
        glUniform1f(ui.blur, batchKey.blur);
        glUniform2f(ui.texel, batchKey.texel.x, batchKey.texel.y);
        Bind(1, batchKey.mask ? batchKey.mask : white);
        Bind(0, batchKey.tex ? batchKey.tex : white);
        if (batchKey.clip) {
            const float sx = static_cast<float>(fbW2D) / size2D.x, sy = static_cast<float>(fbH2D) / size2D.y;
            const Rect& c = *batchKey.clip;
            // The clip is scaled to framebuffer pixels and rounded outward, so no partly covered
            // pixel is lost: x from 11 to 100 on a 1080-wide target with 540 pixels is 5.5 to 50,
            // and becomes 5 to 50.
            int x0 = static_cast<int>(std::floor(c.xMin() * sx)), y0 = static_cast<int>(std::floor(c.yMin() * sy));
            int x1 = static_cast<int>(std::ceil(c.xMax() * sx)), y1 = static_cast<int>(std::ceil(c.yMax() * sy));
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
        }
        glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        // Left on, the scissor would also cut later draws, clears and the copy of the scene to the
        // screen.
        if (batchKey.clip) glDisable(GL_SCISSOR_TEST);
        uiVerts.clear();
    }

    struct Resolved {
        GLuint tex = 0;
        Vector2 texel{0, 0};
    };
    // Looks a handle up by id when it is drawn, and never uploads. A handle whose texture has died
    // or was swept gives 0, for which Flush2D binds white.
    Resolved Resolve(const TextureHandle& h) {
        if (h.kind == TextureHandle::Kind::Texture2D) {
            auto it = textures.find(h.id);
            // The size is the cached one, so the texel matches what is on the GPU.
            if (it != textures.end() && !Dead(it->second.life))
                return {it->second.tex, {1.f / static_cast<float>(it->second.width), 1.f / static_cast<float>(it->second.height)}};
        } else if (h.kind == TextureHandle::Kind::RenderTexture) {
            auto it = targets.find(h.id);
            if (it != targets.end() && !Dead(it->second.life))
                return {it->second.color, {1.f / static_cast<float>(it->second.width), 1.f / static_cast<float>(it->second.height)}};
        }
        return {};
    }

    // Restores all the state a 2D pass expects, because a camera pass or a blur may run in the
    // middle of one and leave its own behind.
    void Bind2DTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo2D);
        glViewport(0, 0, fbW2D, fbH2D);
        SetDepth(false, false);
        SetCull(CullMode::Off);
        SetColorWrite(true);
        SetBlend(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
};

// -------------------------------------------------------------------------------------------------

GlRenderBackend::GlRenderBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the unique_ptr can only destroy Impl where its definition is visible.
GlRenderBackend::~GlRenderBackend() = default;

std::unique_ptr<GlRenderBackend> GlRenderBackend::Create() {
    // Without a current context epoxy has nothing to ask; its version query would abort.
    if (epoxy_gl_version() < 33 || !epoxy_is_desktop_gl()) {
        LogWarning("[GlRenderBackend.Create] no OpenGL 3.3 core context is current");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    Impl& I = *impl;
    std::string log;
    auto build = [&](GLuint& id, const char* vs, const char* fs, const char* what) {
        id = Link(vs, fs, log);
        if (!id) LogWarning(fmt::format("[GlRenderBackend.Create] the {} shader does not build: {}", what, log));
        return id != 0;
    };
    namespace s = gl_shaders;
    if (!build(I.lit.id, s::kMeshVertex, s::kLitFragment, "lit") || !build(I.unlit.id, s::kMeshVertex, s::kUnlitFragment, "unlit") ||
        !build(I.line.id, s::kLineVertex, s::kLineFragment, "line") ||
        !build(I.particle.id, s::kParticleVertex, s::kParticleFragment, "particle") ||
        !build(I.ui.id, s::kUiVertex, s::kUiFragment, "UI") || !build(I.blur.id, s::kFullscreenVertex, s::kBlurFragment, "blur"))
        return nullptr;
    I.lit.Locate();
    I.unlit.Locate();
    I.line.Locate();
    I.particle.Locate();
    I.ui.Locate();
    I.blur.Locate();
    // The mode became part of OpenGL in 4.4; below that the extension has to be asked for.
    I.mirrorOnce = epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge");

    glGenVertexArrays(1, &I.emptyVao);
    glGenVertexArrays(1, &I.particleVao);
    glGenVertexArrays(1, &I.uiVao);
    GLuint b[3];
    glGenBuffers(3, b);
    I.particleVbo = b[0];
    I.uiVbo = b[1];
    I.quadEbo = b[2];

    // The same order as in MeshOf: the array first, then its buffers, then the attributes, so that
    // the array records both buffers.
    I.BindVao(I.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, I.particleVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, I.quadEbo);
    {
        const GLsizei stride = sizeof(ParticleVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, center)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, corner)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, size)));
    }
    I.BindVao(I.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, I.uiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, I.quadEbo);
    {
        const GLsizei stride = sizeof(UiVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, maskUv)));
    }
    // Fills the shared index buffer before the first draw; until then it has no storage.
    I.EnsureQuadIndices(1024);

    auto solid = [](GLuint& tex, Color32 c) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &c);
        // GL's default minifying filter expects smaller levels, which these textures lack, so they
        // would count as incomplete without this.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    };
    solid(I.white, {255, 255, 255, 255});
    // With the usual storage of -1..1 as 0..255, this is very nearly (0, 0, 1), a normal standing
    // straight out of the surface.
    solid(I.flatNormal, {128, 128, 255, 255});

    // Decides which triangles SetCull removes: with clockwise as front, culling the back drops
    // those that appear counter-clockwise on the target.
    glFrontFace(GL_CW);
    // Equal depth has to pass: the second draw of WoodAlphaHide lands exactly on the depth its
    // first draw wrote and would vanish under GL_LESS.
    glDepthFunc(GL_LEQUAL);
    // The Locate calls changed the program in use without telling the record, so it must be
    // forgotten.
    I.state.Reset();
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        LogWarning(fmt::format("[GlRenderBackend.Create] OpenGL error 0x{:x} while setting up", err));
        return nullptr;
    }
    return std::unique_ptr<GlRenderBackend>(new GlRenderBackend(std::move(impl)));
}

std::string GlRenderBackend::description() const {
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        // glGetString gives null on an error, from which a std::string must not be built.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    return str(GL_RENDERER) + ", OpenGL " + str(GL_VERSION);
}

GlRenderBackend::Stats GlRenderBackend::stats() const {
    Stats s = impl_->stats;
    // The cache sizes are read at the time of the call, while the other figures are those counted
    // since BeginFrame.
    s.cachedMeshes = static_cast<int>(impl_->meshes.size());
    s.cachedTextures = static_cast<int>(impl_->textures.size());
    s.cachedTargets = static_cast<int>(impl_->targets.size());
    return s;
}

void GlRenderBackend::Finish() { glFinish(); }

void GlRenderBackend::BeginFrame(int screenWidth, int screenHeight) {
    Impl& I = *impl_;
    I.stats = Stats();
    // Code outside may have changed the context since the last frame. Forgetting the record makes
    // the first request for each state reach GL.
    I.state.Reset();
    I.screenW = std::max(screenWidth, 1);
    I.screenH = std::max(screenHeight, 1);
    Vector2Int s = RenderScale::Apply(I.screenW, I.screenH);
    // Decided afresh each frame, so a change of render scale takes effect at the next BeginFrame.
    // At full scale the cameras draw on the screen itself.
    I.scaled = s.x != I.screenW || s.y != I.screenH;
    I.sceneW = s.x;
    I.sceneH = s.y;
    // 24 depth bits bring a stencil with them, which camera passes onto the screen count on for
    // their shadows.
    if (I.scaled && (I.scene.width != s.x || I.scene.height != s.y)) I.BuildTarget(I.scene, s.x, s.y, 24, FilterMode::Bilinear);
    I.sceneDirty = false;
    // Every frame starts from a cleared screen: with no camera (the logo and menu scenes draw
    // only their interface) the last frame would otherwise stay under this one.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // glClear obeys the scissor and the write masks, so all of them are opened first. The direct
    // calls are fine because the record was just reset and still says unknown.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, I.screenW, I.screenH);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GlRenderBackend::EndFrame() {
    Impl& I = *impl_;
    // A 2D pass left open is closed here so that its last quads are drawn.
    if (I.in2D) End2D();
    I.ResolveScene();
    I.Sweep();
    // Counted up after the sweep, so lines drawn in this frame have an idle time of 0 there.
    ++I.frame;
}

// Starts a camera pass: binds the target, maps the viewport to its pixels and clears it as the
// camera's flags ask. The mesh, shadow, line and particle draws that follow read the matrices and
// sizes stored here. It may also run inside a 2D pass, which EndCamera then resumes.
void GlRenderBackend::BeginCamera(const CameraPass& pass) {
    Impl& I = *impl_;
    // Waiting quads belong to the 2D target that is still bound, so they go out before another
    // framebuffer is.
    I.Flush2D();
    I.inCamera = true;
    I.pass = pass;
    I.viewProj = pass.projection * pass.view;
    // A new number makes the serials kept by the lit and unlit programs stale, so each sends the
    // new camera with its next draw.
    ++I.passSerial;

    int fbW, fbH;
    if (pass.target) {
        GpuTarget& g = I.TargetOf(*pass.target);
        glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
        fbW = g.width;
        fbH = g.height;
        I.passStencil = g.depthBits >= 24;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, I.ScreenFbo());
        fbW = I.scaled ? I.sceneW : I.screenW;
        fbH = I.scaled ? I.sceneH : I.screenH;
        I.passStencil = true;
        I.sceneDirty = true;
    }
    const float sx = static_cast<float>(fbW) / static_cast<float>(std::max(pass.targetWidth, 1));
    const float sy = static_cast<float>(fbH) / static_cast<float>(std::max(pass.targetHeight, 1));
    I.pixelScale = std::sqrt(sx * sy);
    int x = static_cast<int>(std::lround(pass.viewport.x * sx)), y = static_cast<int>(std::lround(pass.viewport.y * sy));
    int w = static_cast<int>(std::lround(pass.viewport.width * sx)), h = static_cast<int>(std::lround(pass.viewport.height * sy));
    // The viewport is at least one pixel, which keeps viewportSize usable as a divisor. The
    // scissor below may be empty, so a camera with an empty rect clears nothing.
    glViewport(x, y, std::max(w, 1), std::max(h, 1));
    I.viewportSize = {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};

    GLbitfield bits = 0;
    if (pass.clearFlags == CameraClearFlags::SolidColor || pass.clearFlags == CameraClearFlags::Skybox) {
        bits |= GL_COLOR_BUFFER_BIT;
        glClearColor(pass.backgroundColor.r, pass.backgroundColor.g, pass.backgroundColor.b, pass.backgroundColor.a);
    }
    // SolidColor and Skybox clear colour and depth, Depth clears depth alone, and Nothing leaves
    // both.
    if (pass.clearFlags != CameraClearFlags::Nothing) bits |= GL_DEPTH_BUFFER_BIT;
    // The stencil is cleared whatever the flags say, because shadows count on finding 0 where the
    // pass has not drawn one yet.
    if (I.passStencil) bits |= GL_STENCIL_BUFFER_BIT;
    // glClear ignores the viewport, so the scissor keeps a camera that covers part of the target
    // from wiping the rest.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, std::max(w, 0), std::max(h, 0));
    // The masks apply to clearing too: with depth or colour writing off, the clear would leave the
    // old values.
    I.SetColorWrite(true);
    I.SetDepth(true, true);
    glStencilMask(0xFF);
    glClearStencil(0);
    if (bits) glClear(bits);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderBackend::EndCamera() {
    Impl& I = *impl_;
    I.inCamera = false;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_STENCIL_TEST);
    // The camera pass bound its own framebuffer and changed depth, culling and blending; a 2D pass
    // around it gets its own back.
    if (I.in2D) I.Bind2DTarget();
}

// Draws one sub-mesh with its material, in the lit program for the wood kinds and the unlit one
// for the rest. A missing mesh or material, a sub-mesh index out of range and an empty sub-mesh
// draw nothing.
void GlRenderBackend::DrawMesh(const MeshDraw& d) {
    Impl& I = *impl_;
    if (!d.mesh || !d.material) return;
    GpuMesh* g = I.MeshOf(*d.mesh);
    if (d.subMesh < 0 || d.subMesh >= static_cast<int>(g->ranges.size())) return;
    auto [first, count] = g->ranges[static_cast<std::size_t>(d.subMesh)];
    if (count == 0) return;
    const Material& m = *d.material;
    const ShaderKind kind = m.shaderKind();
    const bool lit = kind == ShaderKind::Wood || kind == ShaderKind::WoodOffset || kind == ShaderKind::WoodAlphaHide;

    const Color color = ColorOr(&m, ShaderProperty::kColor, Color::White());
    // Without the alpha test the cutoff is -1, which no alpha lies below.
    const float cutoff = m.IsKeywordEnabled(ShaderProperty::kAlphaTestOn) ? FloatOr(m, ShaderProperty::kCutoff, 0.5f) : -1.f;
    const int premultiply = m.IsKeywordEnabled(ShaderProperty::kAlphaPremultiplyOn) ? 1 : 0;
    const Vector4 mainST = ST(m, ShaderProperty::kMainTex);
    I.Bind(0, I.TextureOf(m.GetTexture(ShaderProperty::kMainTex).get()));

    if (lit) {
        I.UseProgram(I.lit.id);
        I.LitPassUniforms();
        // Normals need the inverse transpose to stay at right angles to a stretched surface: a
        // scale of (2, 1, 1) turns into (0.5, 1, 1) for them.
        const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(d.model)));
        glUniformMatrix4fv(I.lit.model, 1, GL_FALSE, &d.model[0][0]);
        glUniformMatrix3fv(I.lit.normalMatrix, 1, GL_FALSE, &normalMat[0][0]);
        auto bump = m.GetTexture(ShaderProperty::kBumpMap);
        Vector4 bumpST = ST(m, ShaderProperty::kBumpMap), roughST = ST(m, ShaderProperty::kRoughnessMap);
        if (kind == ShaderKind::WoodOffset) {
            // This kind moves its bump and roughness pictures along with the main one: they take
            // over its offset but keep their own scale.
            bumpST.z = roughST.z = mainST.z;
            bumpST.w = roughST.w = mainST.w;
        }
        // The unit always gets a texture, so a bump map left there by an earlier mesh is not
        // sampled; hasBump tells the shader which case it is.
        I.Bind(1, bump ? I.TextureOf(bump.get()) : I.flatNormal);
        I.Bind(2, I.TextureOf(m.GetTexture(ShaderProperty::kRoughnessMap).get()));
        glUniform4fv(I.lit.mainST, 1, &mainST[0]);
        glUniform4fv(I.lit.bumpST, 1, &bumpST[0]);
        glUniform4fv(I.lit.roughST, 1, &roughST[0]);
        glUniform4f(I.lit.color, color.r, color.g, color.b, color.a);
        glUniform1i(I.lit.hasBump, bump ? 1 : 0);
        glUniform1f(I.lit.bumpScale, FloatOr(m, ShaderProperty::kBumpScale, 1.f));
        glUniform1f(I.lit.roughness, FloatOr(m, ShaderProperty::kRoughness, 0.6f));
        // A material glows when it carries an emission colour (or has the emission keyword on).
        Color e = m.IsKeywordEnabled(ShaderProperty::kEmission) || m.HasProperty(ShaderProperty::kEmissionColor)
                      ? ColorOr(&m, ShaderProperty::kEmissionColor, Color::Black())
                      : Color::Black();
        glUniform3f(I.lit.emission, e.r, e.g, e.b);
        glUniform1f(I.lit.cutoff, cutoff);
        glUniform1i(I.lit.premultiply, premultiply);
    } else {
        I.UseProgram(I.unlit.id);
        I.UnlitPassUniforms();
        glUniformMatrix4fv(I.unlit.model, 1, GL_FALSE, &d.model[0][0]);
        glUniform4fv(I.unlit.mainST, 1, &mainST[0]);
        glUniform4f(I.unlit.color, color.r, color.g, color.b, color.a);
        glUniform1f(I.unlit.cutoff, cutoff);
        glUniform1i(I.unlit.premultiply, premultiply);
        const auto back = m.GetTexture(ShaderProperty::kBackTex);
        // Uniforms outlast the draw, so the flag is also sent when it is 0; otherwise a mesh would
        // inherit the previous one's back picture.
        glUniform1i(I.unlit.hasBackTex, back ? 1 : 0);
        if (back) I.Bind(3, I.TextureOf(back.get()));
    }
    I.BindVao(g->vao);
    I.SetCull(m.cull());
    // With an element buffer bound, GL reads this pointer as a byte offset into it: a range
    // starting at index 12 begins at byte 48.
    const void* offset = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t));
    if (kind == ShaderKind::WoodAlphaHide) {
        // The front surface's depth first, then its colour where that depth is met.
        I.SetBlend(false);
        // Writing no colour, this draw only settles which surface is nearest, so the blended draw
        // after it does not show the mesh's own hidden faces through its front.
        I.SetColorWrite(false);
        I.SetDepth(true, true);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, offset);
        I.SetColorWrite(true);
        ++I.stats.drawCalls;
    }
    I.ApplyMaterialBlend(m);
    // The first draw has already laid down the depth for WoodAlphaHide, so its second one only
    // tests; other kinds follow the material.
    I.SetDepth(true, kind == ShaderKind::WoodAlphaHide ? false : m.zWrite());
    // A material that is drawn through whatever stands in front (a hint's blinking cell).
    constexpr float kZTestAlways = 8;
    const bool through = FloatOr(m, ShaderProperty::kZTest, 4) == kZTestAlways;
    if (through) glDepthFunc(GL_ALWAYS);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, offset);
    // The depth function is not in the state record, so it must be put back here; later draws take
    // GL_LEQUAL for granted.
    if (through) glDepthFunc(GL_LEQUAL);
    ++I.stats.drawCalls;
}

// Draws the whole mesh, squashed by d.flatten, in one flat colour. It borrows the unlit program
// and so sets all the per-draw uniforms DrawMesh may have left there.
void GlRenderBackend::DrawShadow(const ShadowDraw& d) {
    Impl& I = *impl_;
    if (!d.mesh) return;
    GpuMesh* g = I.MeshOf(*d.mesh);
    I.UseProgram(I.unlit.id);
    I.UnlitPassUniforms();
    // The rightmost matrix acts first: the mesh is placed in the world and then flattened.
    const Matrix4x4 model = d.flatten * d.model;
    const Vector4 st(1, 1, 0, 0);
    glUniformMatrix4fv(I.unlit.model, 1, GL_FALSE, &model[0][0]);
    glUniform4fv(I.unlit.mainST, 1, &st[0]);
    glUniform4f(I.unlit.color, d.color.r, d.color.g, d.color.b, d.color.a);
    // Neutral values: no alpha test, no premultiplying, no back picture and, below, a white
    // texture, so the colour alone decides.
    glUniform1f(I.unlit.cutoff, -1.f);
    glUniform1i(I.unlit.premultiply, 0);
    glUniform1i(I.unlit.hasBackTex, 0);
    I.Bind(0, I.white);
    I.BindVao(g->vao);
    I.SetCull(CullMode::Off);
    I.SetBlend(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Tested but not written, so a shadow is hidden behind objects yet does not hide anything
    // drawn later.
    I.SetDepth(true, false);
    if (I.passStencil) {
        // Overlapping casters darken a pixel once.
        glEnable(GL_STENCIL_TEST);
        // A pixel passes while its stencil is 0 and is then raised to 1, so a second triangle over
        // it fails. Nothing resets it between casters, so the rule holds across the whole pass
        // until the next BeginCamera clears it.
        glStencilFunc(GL_EQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    // A negative offset moves the shadow slightly nearer, so that it wins the depth test against
    // the surface it lies on instead of flickering with it.
    glPolygonOffset(-1.f, -1.f);
    for (auto [first, count] : g->ranges) {
        if (count == 0) continue;
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
        ++I.stats.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (I.passStencil) glDisable(GL_STENCIL_TEST);
}

// Draws a set of separate segments as quads of constant pixel width. The texture given with the
// draw takes precedence over the material's main texture, and with neither the lines are plain
// colour.
void GlRenderBackend::DrawLines(const LineDraw& d) {
    Impl& I = *impl_;
    if (d.points.size() < 2) return;
    GpuLine& g = I.LineOf(d);
    if (g.indexCount == 0) return;
    I.UseProgram(I.line.id);
    const Matrix4x4 mvp = I.viewProj * d.model;
    glUniformMatrix4fv(I.line.mvp, 1, GL_FALSE, &mvp[0][0]);
    glUniform2f(I.line.viewport, I.viewportSize.x, I.viewportSize.y);
    // Widths are given in target pixels and converted to framebuffer pixels; a negative width
    // counts as 0.
    glUniform1f(I.line.width, std::max(d.width, 0.f) * I.pixelScale);
    glUniform1f(I.line.extend, d.smoothWidth ? 1.f : 0.f);
    Color c = Multiply(d.color, ColorOr(d.material, ShaderProperty::kColor, Color::White()));
    glUniform4f(I.line.color, c.r, c.g, c.b, c.a);
    const Texture2D* tex = d.texture;
    // Keeps the material's texture alive while the raw pointer taken from it is in use.
    std::shared_ptr<Texture2D> matTex;
    if (!tex && d.material) {
        matTex = d.material->GetTexture(ShaderProperty::kMainTex);
        tex = matTex.get();
    }
    I.Bind(0, I.TextureOf(tex));
    const bool premultiply = d.material && d.material->IsKeywordEnabled(ShaderProperty::kAlphaPremultiplyOn);
    glUniform1i(I.line.premultiply, premultiply ? 1 : 0);
    I.BindVao(g.vao);
    I.SetCull(CullMode::Off);
    if (d.material) {
        I.ApplyMaterialBlend(*d.material);
        I.SetDepth(true, d.material->zWrite());
    } else {
        // Without a material the lines are opaque: no blending, and depth is written.
        I.SetBlend(false);
        I.SetDepth(true, true);
    }
    // Lines lie on the faces they outline: pull them toward the eye.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The fill offset applies because the lines are made of triangles; GL would ignore it for line
    // primitives.
    glPolygonOffset(-1.f, -4.f);
    glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++I.stats.drawCalls;
}

// Draws all particles of a set as quads in one call. The vertices are rebuilt and uploaded each
// time, so nothing is cached between frames.
void GlRenderBackend::DrawParticles(const ParticleDraw& d) {
    Impl& I = *impl_;
    if (d.particles.empty()) return;
    I.particleVerts.clear();
    // The corners lie half a unit from the centre, so `size` is the full width of a particle.
    // Their order around the quad matches the shared indices.
    static constexpr float kCorners[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    for (const Particle& p : d.particles) {
        ParticleVertex v{};
        std::memcpy(v.center, &p.position, sizeof v.center);
        PutColor(v.color, p.color);
        v.size = p.size;
        for (auto& c : kCorners) {
            v.corner[0] = c[0];
            v.corner[1] = c[1];
            I.particleVerts.push_back(v);
        }
    }
    const int quads = static_cast<int>(d.particles.size());
    // Growing the indices binds the 2D vertex array, so this must come before the particle array
    // is bound below.
    I.EnsureQuadIndices(quads);
    I.UseProgram(I.particle.id);
    glUniformMatrix4fv(I.particle.view, 1, GL_FALSE, &I.pass.view[0][0]);
    glUniformMatrix4fv(I.particle.proj, 1, GL_FALSE, &I.pass.projection[0][0]);
    Color c = ColorOr(d.material, ShaderProperty::kColor, Color::White());
    glUniform4f(I.particle.color, c.r, c.g, c.b, c.a);
    const bool premultiply = d.material && d.material->IsKeywordEnabled(ShaderProperty::kAlphaPremultiplyOn);
    glUniform1i(I.particle.premultiply, premultiply ? 1 : 0);
    I.Bind(0, I.TextureOf(d.material ? d.material->GetTexture(ShaderProperty::kMainTex).get() : nullptr));
    I.BindVao(I.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, I.particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(I.particleVerts.size() * sizeof(ParticleVertex)), I.particleVerts.data(),
                 GL_STREAM_DRAW);
    I.SetCull(CullMode::Off);
    // A material that does not state a blend gets ordinary transparency, where its default factors
    // might mean none.
    if (d.material && d.material->HasProperty(ShaderProperty::kSrcBlend))
        I.ApplyMaterialBlend(*d.material);
    else
        I.SetBlend(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Particles hide behind solid objects but write no depth, so they do not cut holes in one
    // another.
    I.SetDepth(true, false);
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_INT, nullptr);
    ++I.stats.drawCalls;
}

// Opens a 2D pass onto a render texture, or onto the screen when `target` is null. `width` and
// `height` set the units of the quads and need not equal the framebuffer's size in pixels.
void GlRenderBackend::Begin2D(const RenderTexture* target, int width, int height) {
    Impl& I = *impl_;
    I.Flush2D();
    I.in2D = true;
    I.target2D = target;
    I.size2D = {static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
    if (target) {
        GpuTarget& g = I.TargetOf(*target);
        I.fbo2D = g.fbo;
        I.fbW2D = g.width;
        I.fbH2D = g.height;
    } else {
        // The interface is drawn at the screen's full resolution even when the scene is scaled
        // down, so the scene has to be on the screen before the first quad.
        I.ResolveScene();
        I.fbo2D = 0;
        I.fbW2D = I.screenW;
        I.fbH2D = I.screenH;
    }
    I.uiVerts.clear();
    I.batchKey = {};
    // Comes last because it binds the framebuffer chosen above.
    I.Bind2DTarget();
}

// Adds a quad to the batch, first drawing the waiting ones if its state differs. Quads keep the
// order of the calls, since a batch takes only neighbours with equal state.
void GlRenderBackend::DrawQuad(const UiQuad& q) {
    Impl& I = *impl_;
    if (!I.in2D) {
        LogError("[GlRenderBackend.DrawQuad] outside a 2D pass; dropped");
        return;
    }
    Impl::Resolved tex = I.Resolve(q.texture);
    Impl::Resolved mask = I.Resolve(q.mask);
    // Values that would have no effect are set to 0: the texel without blur, the dissolve without
    // a mask. Quads that differ only in those still share a batch.
    Impl::BatchKey key{tex.tex, mask.tex, q.blurSize > 0 ? tex.texel : Vector2(0), mask.tex ? q.dissolve : 0.f,
                       std::max(q.blurSize, 0.f), q.clip};
    if (!(key == I.batchKey)) {
        // Flush2D reads batchKey, so the waiting quads must go out before the key is replaced.
        I.Flush2D();
        I.batchKey = key;
    }
    for (int i = 0; i < 4; ++i) {
        UiVertex v{};
        auto k = static_cast<std::size_t>(i);
        std::memcpy(v.pos, &q.corners[k], sizeof v.pos);
        std::memcpy(v.uv, &q.uv[k], sizeof v.uv);
        PutColor(v.color, q.colors[k]);
        std::memcpy(v.maskUv, &q.maskUv[k], sizeof v.maskUv);
        I.uiVerts.push_back(v);
    }
}

void GlRenderBackend::End2D() {
    Impl& I = *impl_;
    I.Flush2D();
    I.in2D = false;
    // Turns the depth test and depth writing back on, which the 2D pass had switched off.
    I.SetDepth(true, true);
}

TextureHandle GlRenderBackend::Texture(const Texture2D& texture) {
    // Uploads now, because Resolve only looks up what is cached. The handle carries the id and not
    // the GL name, so the entry is found by id at each draw.
    impl_->TextureOf(&texture);
    return {TextureHandle::Kind::Texture2D, texture.InstanceId()};
}

TextureHandle GlRenderBackend::Texture(const RenderTexture& target) {
    // Builds the target if needed, so the handle can be drawn before any camera has rendered into
    // it. If the target is rebuilt later, the handle finds the new colour texture.
    impl_->TargetOf(target);
    return {TextureHandle::Kind::RenderTexture, target.InstanceId()};
}

// Copies a render texture, or the screen when `source` is null, into `into`, which is resized to
// fit. Rows come bottom first, as glReadPixels gives them. The call waits for the GPU to finish
// the picture.
bool GlRenderBackend::ReadPixels(const RenderTexture* source, Texture2D& into) {
    Impl& I = *impl_;
    // Quads still waiting would be missing from the picture that is read.
    I.Flush2D();
    int w, h;
    if (source) {
        GpuTarget& g = I.TargetOf(*source);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
        w = g.width;
        h = g.height;
    } else {
        // At a lower render scale the cameras' picture is still in the scene target; this brings
        // it to the screen, from which the pixels are read.
        I.ResolveScene();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        w = I.screenW;
        h = I.screenH;
    }
    if (into.width() != w || into.height() != h || into.format() != TextureFormat::RGBA32) {
        if (!into.Reinitialize(w, h, TextureFormat::RGBA32)) return false;
    }
    std::vector<Color32> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Resolving the screen may have moved the draw binding; put the 2D pass's back.
    if (I.in2D) glBindFramebuffer(GL_FRAMEBUFFER, I.fbo2D);
    return into.SetPixels32(px);
}

// Blurs `source` into `destination`, with each round one horizontal and one vertical pass.
// Splitting the directions needs far fewer samples than a square of the same reach.
bool GlRenderBackend::Blur(const RenderTexture& source, RenderTexture& destination, float size, int iterations) {
    Impl& I = *impl_;
    I.Flush2D();
    GLuint srcTex = I.TargetOf(source).color;
    GpuTarget& dst = I.TargetOf(destination);
    // The scratch picture follows the destination's size and is kept for the next call. It has no
    // depth, since the blur does not test any.
    if (I.blurTemp.width != dst.width || I.blurTemp.height != dst.height)
        I.BuildTarget(I.blurTemp, dst.width, dst.height, 0, FilterMode::Bilinear);
    int srcW = source.width();
    I.UseProgram(I.blur.id);
    I.BindVao(I.emptyVao);
    I.SetBlend(false);
    I.SetDepth(false, false);
    I.SetCull(CullMode::Off);
    I.SetColorWrite(true);
    glViewport(0, 0, dst.width, dst.height);
    // At least one round runs, so the destination is filled even when `iterations` is 0.
    for (int it = 0; it < std::max(iterations, 1); ++it) {
        // Horizontal into the scratch picture, then vertical into the destination.
        glBindFramebuffer(GL_FRAMEBUFFER, I.blurTemp.fbo);
        I.Bind(0, srcTex);
        // The step is a quarter of `size` in texels: size 4 on a source 540 wide gives 1 / 540,
        // exactly one texel.
        glUniform2f(I.blur.step, size / 4.f / static_cast<float>(srcW), 0.f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindFramebuffer(GL_FRAMEBUFFER, dst.fbo);
        // A texture must not be sampled while it is being drawn into, so the two passes go through
        // the scratch picture rather than straight from the destination to itself.
        I.Bind(0, I.blurTemp.color);
        glUniform2f(I.blur.step, 0.f, size / 4.f / static_cast<float>(dst.height));
        glDrawArrays(GL_TRIANGLES, 0, 3);
        I.stats.drawCalls += 2;
        // Further rounds blur the result so far, so the step has to follow the destination's width
        // from here on.
        srcTex = dst.color;
        srcW = dst.width;
    }
    I.SetDepth(true, true);
    // The blur changed the framebuffer, viewport and blending, so an open 2D pass gets its own
    // back before its next quads.
    if (I.in2D) I.Bind2DTarget();
    return true;
}

}  // namespace engine

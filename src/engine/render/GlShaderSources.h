/*
 * Supplies the backend's drawing programs as GLSL 3.30 text, to be compiled and linked in vertex
 * and fragment pairs. Stages connect by the names of their outputs and inputs, so a varying
 * renamed in one stage must be renamed in its partner. Attribute locations are fixed in the text,
 * and vertex arrays have to follow them, while the fullscreen stage reads no attributes: ids 0, 1
 * and 2 give corners (-1,-1), (3,-1) and (-1,3), which cover the target. Mesh, line and particle
 * fragments can multiply colour by their final alpha, for blending whose source factor is one.
 */
#pragma once
// The GLSL of the GL backend (private to GlRenderBackend.cpp).
namespace engine::gl_shaders {

// Meshes: world position, normal, texture coordinates and vertex colour for the lit and unlit
// programs (and the flattened shadow casters, whose model matrix carries the flattening).
inline constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

// Lit wood: base map × colour, a tangent-space normal map applied through a frame built from the
// screen-space derivatives of position and texture coordinates (so meshes need no tangents),
// roughness, normalized Blinn-Phong with a dielectric's 4% reflectance, one directional light,
// up to four point lights, ambient and emission.
inline constexpr const char* kLitFragment = R"(#version 330 core
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uMainTex;
uniform sampler2D uBumpMap;
uniform sampler2D uRoughMap;
uniform vec4 uMainST;
uniform vec4 uBumpST;
uniform vec4 uRoughST;
uniform vec4 uColor;
uniform int uHasBump;
uniform float uBumpScale;
uniform float uRoughness;
uniform vec3 uEmission;
uniform vec3 uCameraPos;
uniform int uHasDir;
uniform vec3 uDirDir;
uniform vec3 uDirColor;
uniform int uPointCount;
uniform vec3 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
uniform vec3 uAmbient;
uniform float uCutoff;
uniform int uPremultiply;
out vec4 fragColor;

vec3 PerturbNormal(vec3 N, vec3 p, vec2 uv, vec3 m) {
    vec3 dp1 = dFdx(p);
    vec3 dp2 = dFdy(p);
    vec2 duv1 = dFdx(uv);
    vec2 duv2 = dFdy(uv);
    vec3 dp2perp = cross(dp2, N);
    vec3 dp1perp = cross(N, dp1);
    vec3 T = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 B = dp2perp * duv1.y + dp1perp * duv2.y;
    float len2 = max(dot(T, T), dot(B, B));
    if (len2 < 1e-24) return N;
    // T and B come out scaled by det(dp1, dp2, N), whose sign depends on the frame's handedness
    // as seen on screen; taking it out leaves T along +u and B along +v either way.
    float s = dot(dp1, dp2perp) < 0.0 ? -1.0 : 1.0;
    float inv = inversesqrt(len2) * s;
    return normalize(mat3(T * inv, B * inv, N) * m);
}

vec3 Shade(vec3 albedo, vec3 N, vec3 V, vec3 L, vec3 radiance, float rough) {
    float ndl = max(dot(N, L), 0.0);
    vec3 H = normalize(L + V);
    float shininess = exp2(10.0 * (1.0 - rough) + 1.0);
    float spec = pow(max(dot(N, H), 0.0), shininess) * (shininess + 8.0) / 25.1327 * 0.04;
    return (albedo + vec3(spec)) * ndl * radiance;
}

void main() {
    vec4 base = texture(uMainTex, vUV * uMainST.xy + uMainST.zw) * uColor * vColor;
    if (uCutoff >= 0.0 && base.a < uCutoff) discard;
    vec3 N = dot(vNormal, vNormal) > 1e-16 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
    if (!gl_FrontFacing) N = -N;
    if (uHasBump == 1) {
        vec2 uvBump = vUV * uBumpST.xy + uBumpST.zw;
        vec3 m = texture(uBumpMap, uvBump).xyz * 2.0 - 1.0;
        m.xy *= uBumpScale;
        N = PerturbNormal(N, vWorldPos, uvBump, normalize(m));
    }
    float rough = clamp(uRoughness * texture(uRoughMap, vUV * uRoughST.xy + uRoughST.zw).r, 0.04, 1.0);
    vec3 V = normalize(uCameraPos - vWorldPos);
    vec3 color = uAmbient * base.rgb;
    if (uHasDir == 1) color += Shade(base.rgb, N, V, -uDirDir, uDirColor, rough);
    for (int i = 0; i < 4; ++i) {
        if (i >= uPointCount) break;
        vec3 d = uPointPos[i] - vWorldPos;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uPointRange[i], 0.0, 1.0);
        color += Shade(base.rgb, N, V, d / max(dist, 1e-4), uPointColor[i] * fall * fall, rough);
    }
    color += uEmission;
    if (uPremultiply == 1) color *= base.a;
    fragColor = vec4(color, base.a);
}
)";

inline constexpr const char* kUnlitFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uMainTex;
uniform sampler2D uBackTex;
uniform int uHasBackTex;
uniform vec4 uMainST;
uniform vec4 uColor;
uniform float uCutoff;
uniform int uPremultiply;
out vec4 fragColor;
void main() {
    vec2 uv = vUV * uMainST.xy + uMainST.zw;
    vec4 c;
    if (uHasBackTex == 1) {
        // A backdrop: its back picture, and over it the main picture faded in by the colour's alpha.
        vec4 back = texture(uBackTex, uv) * vColor;
        vec4 front = texture(uMainTex, uv) * vColor;
        c = vec4(mix(back.rgb, front.rgb * uColor.rgb, uColor.a), back.a);
    } else {
        c = texture(uMainTex, uv) * uColor * vColor;
    }
    if (uCutoff >= 0.0 && c.a < uCutoff) discard;
    if (uPremultiply == 1) c.rgb *= c.a;
    fragColor = c;
}
)";

// Lines: each segment is four vertices, each knowing both ends; the vertex shader moves them
// across the segment's screen direction by half the width in pixels (and, for joined lines,
// along it past the ends).
inline constexpr const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aOther;
layout(location = 2) in vec2 aCorner;
uniform mat4 uMVP;
uniform vec2 uViewport;
uniform float uWidth;
uniform float uExtend;
out vec2 vUV;
void main() {
    vec4 a = uMVP * vec4(aPos, 1.0);
    vec4 b = uMVP * vec4(aOther, 1.0);
    vec2 halfVp = uViewport * 0.5;
    vec2 sa = a.xy / max(a.w, 1e-6) * halfVp;
    vec2 sb = b.xy / max(b.w, 1e-6) * halfVp;
    vec2 d = sb - sa;
    float len = length(d);
    d = len > 1e-6 ? d / len : vec2(1.0, 0.0);
    float flip = aCorner.y > 0.5 ? -1.0 : 1.0;
    vec2 offset = (vec2(-d.y, d.x) * aCorner.x * flip - d * uExtend) * (uWidth * 0.5);
    a.xy += offset / halfVp * a.w;
    gl_Position = a;
    vUV = vec2(aCorner.y, aCorner.x * 0.5 + 0.5);
}
)";

// The vertex stage sets the first texture coordinate to 0 at one end of a segment and 1 at the
// other, so the texture spans each segment once and starts again on the next, rather than running
// along a joined line. The second goes across the width: corner values -1 and 1 become 0 and 1.
// Extending the ends moves positions but not these coordinates, so the picture stretches over the
// added length. There is no vertex colour, hence one tint for the whole draw. Premultiplying uses
// the tinted alpha: red 0.8 at alpha 0.5 leaves as 0.4.
inline constexpr const char* kLineFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform int uPremultiply;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUV) * uColor;
    if (uPremultiply == 1) c.rgb *= c.a;
    fragColor = c;
}
)";

// Particles: camera-facing squares, the corner offset added in view space.
inline constexpr const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aCenter;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSize;
uniform mat4 uView;
uniform mat4 uProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    vec4 v = uView * vec4(aCenter, 1.0);
    v.xy += aCorner * aSize;
    gl_Position = uProj * v;
    vUV = aCorner + 0.5;
    vColor = aColor;
}
)";

inline constexpr const char* kParticleFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform int uPremultiply;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUV) * vColor * uColor;
    if (uPremultiply == 1) c.rgb *= c.a;
    fragColor = c;
}
)";

// The UI's quads in target pixels.
inline constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aMaskUV;
uniform vec2 uTarget;
out vec2 vUV;
out vec4 vColor;
out vec2 vMaskUV;
void main() {
    gl_Position = vec4(aPos / uTarget * 2.0 - 1.0, 0.0, 1.0);
    vUV = aUV;
    vColor = aColor;
    vMaskUV = aMaskUV;
}
)";

// A positive blur takes 25 taps spaced half the blur value times uTexel, so a value of 2 puts the
// outermost taps two steps from the centre. Weights fall from 1 in the middle to about 0.17 at the
// corners, and dividing by their sum keeps a flat picture's colour unchanged. The tap count is
// fixed, so larger values spread the taps apart instead of adding more. The mask has its own
// coordinates and is never blurred. Its alpha scales only the output alpha, leaving colour for
// blending to weight, while its red channel drives the dissolve: at 0.4, red 0.3 is discarded and
// 0.4 stays. Without a mask, the dissolve value has no effect.
inline constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
in vec2 vMaskUV;
uniform sampler2D uTex;
uniform sampler2D uMask;
uniform int uHasMask;
uniform float uDissolve;
uniform float uBlur;
uniform vec2 uTexel;
out vec4 fragColor;
void main() {
    vec4 c;
    if (uBlur > 0.0) {
        c = vec4(0.0);
        float total = 0.0;
        for (int y = -2; y <= 2; ++y) {
            for (int x = -2; x <= 2; ++x) {
                float w = exp(-float(x * x + y * y) / 4.5);
                c += texture(uTex, vUV + vec2(float(x), float(y)) * uTexel * (uBlur * 0.5)) * w;
                total += w;
            }
        }
        c /= total;
    } else {
        c = texture(uTex, vUV);
    }
    c *= vColor;
    if (uHasMask == 1) {
        vec4 m = texture(uMask, vMaskUV);
        c.a *= m.a;
        if (uDissolve > 0.0 && m.r < uDissolve) discard;
    }
    fragColor = c;
}
)";

// One triangle over the whole target, from gl_VertexID alone.
inline constexpr const char* kFullscreenVertex = R"(#version 330 core
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One direction of a separable 9-tap Gaussian.
inline constexpr const char* kBlurFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
uniform vec2 uStep;
out vec4 fragColor;
const float kWeights[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
void main() {
    vec4 c = texture(uTex, vUV) * kWeights[0];
    for (int i = 1; i < 5; ++i) {
        c += texture(uTex, vUV + uStep * float(i)) * kWeights[i];
        c += texture(uTex, vUV - uStep * float(i)) * kWeights[i];
    }
    fragColor = c;
}
)";

}  // namespace engine::gl_shaders

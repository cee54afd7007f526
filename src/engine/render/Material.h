#pragma once
// A material as data: which kind of shader draws it and the values it feeds that shader, by
// property name. What each property means is the renderer's business; this class only keeps
// them. A property never set reads as the kind's neutral value (0, clear, no texture, offset 0,
// scale 1).
//
// The renderer knows a closed set of shader kinds (ShaderKind) and reads the properties named in
// ShaderProperty; a shader name it does not know draws as "Unlit". How a material blends, writes
// depth and where it queues is data too ("_SrcBlend", "_DstBlend", "_ZWrite", the keywords and
// renderQueue), set together for the four rendering modes by SetupMaterialWithBlendMode.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Texture2D.h"

namespace engine {

// What draws a material:
//  Wood           lit (a directional light, up to four point lights and the ambient): base colour
//                 map × "_Color", normal map, roughness map × "_Roughness", "_Emission"
//                 while "_EMISSION" is on; each map takes its own texture offset and scale.
//  WoodOffset     as Wood, but every map follows the base map's offset, so sliding that one
//                 offset slides the whole grain.
//  WoodAlphaHide  as Wood, drawn in two passes (depth first, then colour where the depth is the
//                 front surface's), so a faded part shows its outside only, not its inner faces.
//  Unlit          "_Color" × "_MainTex" × vertex colour.
//  UI             the same for screen-space quads; UIDissolve adds "_MaskTex", whose alpha masks
//                 the picture and whose red channel dissolves it below "_Dissolve".
//  Line           lines of a constant width in screen pixels: "_Color" × the line's colour and
//                 texture.
//  Blur           a picture blurred over "_Size" pixels (also the post-effect of the backends).
enum class ShaderKind { Wood, WoodOffset, WoodAlphaHide, Unlit, UI, UIDissolve, Line, Blur };

// "Wood", "Wood/Offset", "Wood/AlphaHide", "Unlit", "UI", "UI/Dissolve", "Line", "Blur".
std::string_view ShaderKindName(ShaderKind kind);
std::optional<ShaderKind> ShaderKindFromName(std::string_view name);
// The queue a kind draws in when a material asks for "the shader's own" (a negative queue):
// the lit and unlit kinds with opaque geometry (2000), the others with transparent (3000).
int DefaultRenderQueue(ShaderKind kind);

// The property names and keywords the renderer reads.
struct ShaderProperty {
    static constexpr std::string_view kColor = "_Color";                // Color, white when unset
    static constexpr std::string_view kMainTex = "_MainTex";            // base colour map
    static constexpr std::string_view kBumpMap = "_BumpMap";            // tangent-space normal map
    static constexpr std::string_view kBumpScale = "_BumpScale";        // float, 1 when unset
    static constexpr std::string_view kRoughnessMap = "_RoughnessMap";  // red channel
    static constexpr std::string_view kRoughness = "_Roughness";        // float 0..1, 0.6 when unset
    // The game's materials glow through "_Emission" (selection blinks, emission tweens).
    static constexpr std::string_view kEmissionColor = "_Emission";
    static constexpr std::string_view kCutoff = "_Cutoff";  // alpha test threshold, 0.5 when unset
    static constexpr std::string_view kSrcBlend = "_SrcBlend";  // BlendFactor, One when unset
    static constexpr std::string_view kDstBlend = "_DstBlend";  // BlendFactor, Zero when unset
    static constexpr std::string_view kZWrite = "_ZWrite";      // 0 or 1, 1 when unset
    static constexpr std::string_view kCull = "_Cull";          // 0 off, 1 front, 2 back (unset)
    static constexpr std::string_view kZTest = "_ZTest";        // 8 always (drawn through), else less-or-equal
    static constexpr std::string_view kMaskTex = "_MaskTex";
    // An unlit material with a back picture is a backdrop: the back picture, and the main picture
    // (tinted by the colour) over it by the colour's alpha.
    static constexpr std::string_view kBackTex = "_BackTex";
    static constexpr std::string_view kDissolve = "_Dissolve";
    static constexpr std::string_view kBlurSize = "_Size";

    static constexpr std::string_view kAlphaTestOn = "_ALPHATEST_ON";
    static constexpr std::string_view kAlphaBlendOn = "_ALPHABLEND_ON";
    static constexpr std::string_view kAlphaPremultiplyOn = "_ALPHAPREMULTIPLY_ON";
    static constexpr std::string_view kEmission = "_EMISSION";
};

// Blend factors by their usual numbers (0 zero, 1 one, 5 source alpha, 10 one minus source alpha).
enum class BlendFactor {
    Zero = 0,
    One = 1,
    DstColor = 2,
    SrcColor = 3,
    OneMinusDstColor = 4,
    SrcAlpha = 5,
    OneMinusSrcColor = 6,
    DstAlpha = 7,
    OneMinusDstAlpha = 8,
    SrcAlphaSaturate = 9,
    OneMinusSrcAlpha = 10,
};

enum class RenderingMode { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };

enum class CullMode { Off = 0, Front = 1, Back = 2 };

class Material : public Object {
public:
    static constexpr std::string_view kAssetKind = "Material";
    // The queue of opaque geometry, where a material draws unless told otherwise.
    static constexpr int kGeometryQueue = 2000;
    static constexpr int kAlphaTestQueue = 2450;
    static constexpr int kTransparentQueue = 3000;
    // Queues above this draw as transparent geometry.
    static constexpr int kTransparentBoundary = 2500;

    Material() = default;
    explicit Material(std::string shader) : shaderName(std::move(shader)) {}

    // A new material with the same name, shader and everything CopyPropertiesFrom copies.
    std::shared_ptr<Material> Clone() const;
    // Takes every property, keyword and the render queue of `other`; keeps this name and shader.
    void CopyPropertiesFrom(const Material& other);

    std::string shaderName;
    int renderQueue = kGeometryQueue;

    void SetFloat(std::string_view property, float value) { floats_[std::string(property)] = value; }
    float GetFloat(std::string_view property) const;
    void SetInt(std::string_view property, int value) { ints_[std::string(property)] = value; }
    int GetInt(std::string_view property) const;
    void SetColor(std::string_view property, const Color& value) { colors_[std::string(property)] = value; }
    Color GetColor(std::string_view property) const;

    void SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture);
    std::shared_ptr<Texture2D> GetTexture(std::string_view property) const;
    void SetTextureOffset(std::string_view property, const Vector2& offset);
    Vector2 GetTextureOffset(std::string_view property) const;
    void SetTextureScale(std::string_view property, const Vector2& scale);
    Vector2 GetTextureScale(std::string_view property) const;

    // Whether any kind of value was set under this name.
    bool HasProperty(std::string_view property) const;
    // An int or a float set under this name (an int wins), else the fallback; blend settings are
    // read this way since materials from files may give them as either.
    float GetNumber(std::string_view property, float fallback) const;

    // The kind the shader name names; Unlit for a name the renderer does not know.
    ShaderKind shaderKind() const { return ShaderKindFromName(shaderName).value_or(ShaderKind::Unlit); }
    bool HasKnownShader() const { return ShaderKindFromName(shaderName).has_value(); }
    BlendFactor srcBlend() const;
    BlendFactor dstBlend() const;
    bool zWrite() const { return GetNumber(ShaderProperty::kZWrite, 1.f) != 0.f; }
    CullMode cull() const;
    // renderQueue, or the shader kind's own queue when renderQueue is negative.
    int effectiveRenderQueue() const { return renderQueue < 0 ? DefaultRenderQueue(shaderKind()) : renderQueue; }
    // Past the alpha-test queue: drawn after the opaque geometry, farthest first.
    bool isTransparentQueue() const { return effectiveRenderQueue() > kTransparentBoundary; }

    void EnableKeyword(std::string_view keyword) { keywords_.insert(std::string(keyword)); }
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const { return keywords_.find(keyword) != keywords_.end(); }
    const std::set<std::string, std::less<>>& keywords() const { return keywords_; }

private:
    struct TextureSlot {
        std::shared_ptr<Texture2D> texture;
        Vector2 offset{0, 0};
        Vector2 scale{1, 1};
    };

    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, TextureSlot, std::less<>> textures_;
    std::set<std::string, std::less<>> keywords_;
};

// The settings of a rendering mode, as an opaque, cut-out, faded or see-through material needs:
//   mode         _SrcBlend _DstBlend _ZWrite keywords on             renderQueue
//   Opaque       1         0         1       none                    -1 (the shader's own)
//   Cutout       1         0         1       _ALPHATEST_ON           2450
//   Fade         5         10        0       _ALPHABLEND_ON          3000
//   Transparent  1         10        0       _ALPHAPREMULTIPLY_ON    3000
// The other two keywords are switched off. The int overload takes the mode's number and leaves
// the material unchanged for any other value (false).
void SetupMaterialWithBlendMode(Material& material, RenderingMode mode);
bool SetupMaterialWithBlendMode(Material& material, int mode);

}  // namespace engine

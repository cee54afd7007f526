/*
 * Turns the loosely typed values of a material into the render state that draws it. Values sit in
 * one map per type, so the plain getters see only their own type, while blend, depth and cull
 * settings go through GetNumber, which accepts an int or a float. SetupMaterialWithBlendMode
 * writes those settings as ints together with the keywords and queue, and srcBlend, dstBlend and
 * cull later read them back with a fallback for values out of range. One name table serves both
 * directions between shader names and kinds.
 */
#include "engine/render/Material.h"

#include <cmath>

namespace engine {
namespace {

// The maps use std::less<>, so a string_view is looked up without building a std::string. The
// result is a copy, and a missing key is not inserted.
template <class Map, class T>
T Lookup(const Map& map, std::string_view key, T fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

struct KindName {
    ShaderKind kind;
    std::string_view name;
};
// Each kind needs a row here: without one, its name would read as "Unlit" and no shader name could
// select it. Matching is exact, including case.
constexpr KindName kKindNames[] = {
    {ShaderKind::Wood, "Wood"},        {ShaderKind::WoodOffset, "Wood/Offset"},
    {ShaderKind::WoodAlphaHide, "Wood/AlphaHide"}, {ShaderKind::Unlit, "Unlit"},
    {ShaderKind::UI, "UI"},            {ShaderKind::UIDissolve, "UI/Dissolve"},
    {ShaderKind::Line, "Line"},        {ShaderKind::Blur, "Blur"},
};

}  // namespace

std::string_view ShaderKindName(ShaderKind kind) {
    for (auto& k : kKindNames)
        if (k.kind == kind) return k.name;
    return "Unlit";
}

std::optional<ShaderKind> ShaderKindFromName(std::string_view name) {
    for (auto& k : kKindNames)
        if (k.name == name) return k.kind;
    // Empty rather than Unlit, so that HasKnownShader can tell an unknown name from a real
    // "Unlit"; shaderKind applies the fallback itself.
    return std::nullopt;
}

int DefaultRenderQueue(ShaderKind kind) {
    switch (kind) {
        case ShaderKind::Wood:
        case ShaderKind::WoodOffset:
        case ShaderKind::Unlit:
            return Material::kGeometryQueue;
        // WoodAlphaHide lands here too, although it is lit: 3000 is above kTransparentBoundary, so
        // isTransparentQueue holds for it by default.
        default:
            return Material::kTransparentQueue;
    }
}

void SetupMaterialWithBlendMode(Material& m, RenderingMode mode) {
    struct Row {
        BlendFactor src, dst;
        int zWrite;
        std::string_view keyword;  // the one keyword on ("" none)
        int queue;
    };
    // Indexed by the mode's number, so the rows must stay in the order of RenderingMode. For
    // example Fade is 2 and takes the third row: source alpha, one minus source alpha, no depth
    // write, queue 3000.
    static constexpr Row kRows[] = {
        {BlendFactor::One, BlendFactor::Zero, 1, "", -1},
        {BlendFactor::One, BlendFactor::Zero, 1, ShaderProperty::kAlphaTestOn, Material::kAlphaTestQueue},
        {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, 0, ShaderProperty::kAlphaBlendOn, Material::kTransparentQueue},
        {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, 0, ShaderProperty::kAlphaPremultiplyOn, Material::kTransparentQueue},
    };
    const Row& row = kRows[static_cast<int>(mode)];
    // Written as ints because GetNumber looks at ints first: a float of the same name loaded
    // earlier stays in its map but no longer counts.
    m.SetInt(ShaderProperty::kSrcBlend, static_cast<int>(row.src));
    m.SetInt(ShaderProperty::kDstBlend, static_cast<int>(row.dst));
    m.SetInt(ShaderProperty::kZWrite, row.zWrite);
    // Only these three keywords are exclusive; others, such as "_EMISSION", keep their state.
    for (std::string_view k : {ShaderProperty::kAlphaTestOn, ShaderProperty::kAlphaBlendOn, ShaderProperty::kAlphaPremultiplyOn}) {
        if (k == row.keyword)
            m.EnableKeyword(k);
        else
            m.DisableKeyword(k);
    }
    m.renderQueue = row.queue;
}

bool SetupMaterialWithBlendMode(Material& m, int mode) {
    // Checked before the cast, since the number becomes an array index in the other overload.
    if (mode < 0 || mode > static_cast<int>(RenderingMode::Transparent)) return false;
    SetupMaterialWithBlendMode(m, static_cast<RenderingMode>(mode));
    return true;
}

std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(shaderName);
    copy->SetName(name());
    // Textures are shared with the original, not duplicated; the maps themselves are separate, so
    // later setter calls on either material leave the other alone.
    copy->CopyPropertiesFrom(*this);
    return copy;
}

void Material::CopyPropertiesFrom(const Material& other) {
    if (&other == this) return;
    floats_ = other.floats_;
    ints_ = other.ints_;
    colors_ = other.colors_;
    textures_ = other.textures_;
    keywords_ = other.keywords_;
    renderQueue = other.renderQueue;
}

float Material::GetFloat(std::string_view property) const { return Lookup(floats_, property, 0.f); }
int Material::GetInt(std::string_view property) const { return Lookup(ints_, property, 0); }
Color Material::GetColor(std::string_view property) const { return Lookup(colors_, property, Color::Clear()); }

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture) {
    // A missing slot is created with offset 0 and scale 1; an existing one keeps its offset and
    // scale. Setting a null texture keeps the slot, so HasProperty still answers true.
    textures_[std::string(property)].texture = std::move(texture);
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second.texture;
}

void Material::SetTextureOffset(std::string_view property, const Vector2& offset) {
    // May come before the texture is set: the slot then holds a null texture until SetTexture
    // fills it.
    textures_[std::string(property)].offset = offset;
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? Vector2{0, 0} : it->second.offset;
}

void Material::SetTextureScale(std::string_view property, const Vector2& scale) {
    textures_[std::string(property)].scale = scale;
}

Vector2 Material::GetTextureScale(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? Vector2{1, 1} : it->second.scale;
}

float Material::GetNumber(std::string_view property, float fallback) const {
    if (auto it = ints_.find(property); it != ints_.end()) return static_cast<float>(it->second);
    if (auto it = floats_.find(property); it != floats_.end()) return it->second;
    return fallback;
}

namespace {
// The number comes from a material file and may be anything (1e20, 2.5): range first, then the cast.
BlendFactor ToBlendFactor(float v, BlendFactor fallback) {
    // Written as a negated range test so that NaN, which fails both comparisons, also takes the
    // fallback. 5 passes and becomes SrcAlpha; 2.5 fails the trunc test and 1e20 the range.
    if (!(v >= 0.f && v <= static_cast<float>(BlendFactor::OneMinusSrcAlpha)) || std::trunc(v) != v) return fallback;
    return static_cast<BlendFactor>(static_cast<int>(v));
}
}  // namespace

BlendFactor Material::srcBlend() const {
    // One here with Zero for the destination means the source simply overwrites the target, the
    // opaque default.
    return ToBlendFactor(GetNumber(ShaderProperty::kSrcBlend, 1.f), BlendFactor::One);
}

BlendFactor Material::dstBlend() const {
    return ToBlendFactor(GetNumber(ShaderProperty::kDstBlend, 0.f), BlendFactor::Zero);
}

CullMode Material::cull() const {
    float v = GetNumber(ShaderProperty::kCull, 2.f);
    if (v == 0.f) return CullMode::Off;
    if (v == 1.f) return CullMode::Front;
    // Any value other than exactly 0 or 1 culls back faces, including an unset one, which arrives
    // as 2.
    return CullMode::Back;
}

bool Material::HasProperty(std::string_view property) const {
    return floats_.contains(property) || ints_.contains(property) || colors_.contains(property) ||
           textures_.contains(property);
}

void Material::DisableKeyword(std::string_view keyword) {
    // Found first because std::set gains erase by a string_view key only in C++23, and erasing
    // end() is undefined.
    auto it = keywords_.find(keyword);
    if (it != keywords_.end()) keywords_.erase(it);
}

}  // namespace engine

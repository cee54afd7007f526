#pragma once
// A material as data: which kind of shader draws it and the values it feeds that shader, by
// property name. What each property means is the renderer's business; this class only keeps
// them. A property never set reads as the kind's neutral value (0, clear, no texture, offset 0,
// scale 1).
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Material : public Object {
public:
    static constexpr std::string_view kAssetKind = "Material";
    // The queue of opaque geometry, where a material draws unless told otherwise.
    static constexpr int kGeometryQueue = 2000;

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

}  // namespace engine

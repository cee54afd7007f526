#include "engine/render/Material.h"

namespace engine {
namespace {

template <class Map, class T>
T Lookup(const Map& map, std::string_view key, T fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

}  // namespace

std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(shaderName);
    copy->SetName(name());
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
    textures_[std::string(property)].texture = std::move(texture);
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second.texture;
}

void Material::SetTextureOffset(std::string_view property, const Vector2& offset) {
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

bool Material::HasProperty(std::string_view property) const {
    return floats_.contains(property) || ints_.contains(property) || colors_.contains(property) ||
           textures_.contains(property);
}

void Material::DisableKeyword(std::string_view keyword) {
    auto it = keywords_.find(keyword);
    if (it != keywords_.end()) keywords_.erase(it);
}

}  // namespace engine

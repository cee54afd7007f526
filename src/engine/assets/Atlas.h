#pragma once
// One texture cut into named sprites, so a whole set of icons costs one picture.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Atlas : public Object {
public:
    static constexpr std::string_view kAssetKind = "Atlas";

    explicit Atlas(std::shared_ptr<Texture2D> texture) : texture_(std::move(texture)) {}

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    // The sprite of that name, or null (no log line: callers probe for optional icons).
    std::shared_ptr<Sprite> GetSprite(std::string_view name) const;
    // In the order the atlas lists them.
    const std::vector<std::shared_ptr<Sprite>>& sprites() const { return sprites_; }
    int spriteCount() const { return static_cast<int>(sprites_.size()); }

    // A second sprite of a name already present is refused (false).
    bool AddSprite(std::shared_ptr<Sprite> sprite);

private:
    std::shared_ptr<Texture2D> texture_;
    std::vector<std::shared_ptr<Sprite>> sprites_;
};

}  // namespace engine

#pragma once
// A mask shape given by a sprite: where its alpha exceeds alphaCutoff, inside the mask. The
// sprite is usually made over a texture that a camera fills (MakeSprite). Nothing in the engine
// draws sprites through masks yet: the component keeps the mask for the code that reads it.
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteMask : public Component {
public:
    static constexpr std::string_view kTypeName = "SpriteMask";

    std::shared_ptr<Sprite> sprite;
    float alphaCutoff = 0.2f;

    // A sprite over the whole texture, pivot at its centre (null for a null texture).
    static std::shared_ptr<Sprite> MakeSprite(std::shared_ptr<Texture2D> texture, float pixelsPerUnit = 100.f);

    static void Describe(Properties<SpriteMask>& p) {
        p.Asset("sprite", &SpriteMask::sprite).Float("alphaCutoff", &SpriteMask::alphaCutoff);
    }
};

}  // namespace engine

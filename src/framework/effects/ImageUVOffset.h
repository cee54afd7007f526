#pragma once
// Slides a widget's picture inside its rectangle (the chapter cells of the menu set it): the
// widget gets its own copy of its material, so other widgets sharing the material stay put.
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Properties.h"

namespace engine {
class Material;
}

namespace game {

class ImageUVOffset : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ImageUVOffset";

    engine::Vector2 _uvOffset{0, 0};
    std::shared_ptr<engine::Material> mat;

    const engine::Vector2& uvOffset() const { return _uvOffset; }
    // Stores the offset and moves the copy's main texture to it.
    void SetUvOffset(const engine::Vector2& offset);

    static void Describe(engine::Properties<ImageUVOffset>& p);

protected:
    void Awake() override;
};

}  // namespace game

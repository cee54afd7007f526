#pragma once
// A texture drawn in a rectangle, showing the part of it given by uvRect (texture coordinates,
// (0, 0, 1, 1) for the whole picture): camera images, downloaded pictures, QR codes.
#include <memory>
#include <string_view>

#include "engine/render/Rect.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class RawImage : public Graphic {
public:
    static constexpr std::string_view kTypeName = "RawImage";

    std::shared_ptr<Texture2D> texture;
    Rect uvRect{0, 0, 1, 1};

    void SetTexture(std::shared_ptr<Texture2D> t) {
        texture = std::move(t);
        SetVerticesDirty();
    }
    // The shown part of the texture at one canvas unit per pixel.
    void SetNativeSize() override;

    static void Describe(Properties<RawImage>& p);
};

}  // namespace engine::ui

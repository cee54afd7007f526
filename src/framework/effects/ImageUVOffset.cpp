/*
 * Gives the widget a material of its own in Awake and writes the texture offset into it from then
 * on. The offset is kept in the component as well, so it can be set before that material exists.
 */
#include "framework/effects/ImageUVOffset.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"

namespace game {

void ImageUVOffset::Describe(engine::Properties<ImageUVOffset>& p) {
    // An accessor rather than a plain field, so that a write through the property also reaches the
    // material.
    p.Accessor<engine::Vector2>(
        "uvOffset", engine::PropKind::Vector2, [](const ImageUVOffset& c) { return c.uvOffset(); },
        [](ImageUVOffset& c, const engine::Vector2& v) { c.SetUvOffset(v); });
}

void ImageUVOffset::Awake() {
    auto graphic = gameObject().GetComponent<engine::ui::Graphic>();
    if (!graphic) {
        engine::LogWarning("[ImageUVOffset.Awake] \"" + gameObject().name() + "\" has no widget to offset");
        return;
    }
    // A widget on the UI's default material gets a material of its own of the UI kind.
    mat = graphic->material ? graphic->material->Clone()
                            : std::make_shared<engine::Material>(std::string(engine::ShaderKindName(engine::ShaderKind::UI)));
    graphic->material = mat;
    // Applies an offset that was set before Awake, when SetUvOffset could only store it.
    mat->SetTextureOffset(engine::ShaderProperty::kMainTex, _uvOffset);
    graphic->SetVerticesDirty();
}

void ImageUVOffset::SetUvOffset(const engine::Vector2& offset) {
    _uvOffset = offset;
    if (mat) mat->SetTextureOffset(engine::ShaderProperty::kMainTex, offset);
}

}  // namespace game

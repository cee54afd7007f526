/*
 * Writes the blur width to the widget's material only when it differs from the last one written.
 */
#include "framework/effects/BlurSizeChange.h"

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"

namespace game {

void BlurSizeChange::Apply() {
    if (blurSizeValue == tempSize) return;
    auto graphic = gameObject().GetComponent<engine::ui::Graphic>();
    if (!graphic || !graphic->material) return;
    graphic->material->SetFloat(engine::ShaderProperty::kBlurSize, blurSizeValue);
    graphic->SetVerticesDirty();
    // Remembered only after the write, so a widget still without a graphic or material is tried
    // again on the next call.
    tempSize = blurSizeValue;
}

}  // namespace game

/*
 * Fits a textured graphic to the shown part of its picture and describes its properties.
 */
#include "engine/ui/RawImage.h"

#include "engine/ui/RectTransform.h"

namespace engine::ui {

void RawImage::SetNativeSize() {
    if (!texture) return;
    RectTransform& rt = rectTransform();
    // With both anchors at one point the size delta is the whole size: a 200 x 100 texture shown
    // at uvRect width 0.5 becomes 100 x 100.
    rt.SetAnchorMax(rt.anchorMin());
    rt.SetSizeDelta({texture->width() * uvRect.width, texture->height() * uvRect.height});
    SetLayoutDirty();
}

void RawImage::Describe(Properties<RawImage>& p) {
    DescribeGraphic(p);
    p.Asset("texture", &RawImage::texture)
        .Accessor<Vector4>(
            "uvRect", PropKind::Vector4,
            [](const RawImage& r) { return Vector4(r.uvRect.x, r.uvRect.y, r.uvRect.width, r.uvRect.height); },
            [](RawImage& r, const Vector4& v) { r.uvRect = Rect(v.x, v.y, v.z, v.w); });
}

}  // namespace engine::ui

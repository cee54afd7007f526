/*
 * Copies plain component fields into the material of the graphic on the same object, once per
 * frame. Each Update goes through ApplyEachFrame, which finds the material and hands it to that
 * class's ApplyTo. ApplyTo then writes through helpers that skip a property the material lacks.
 * Nothing is cloned here, so widgets that share one material all show the values written last.
 */
#include "framework/effects/ImagePropety.h"

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"

namespace game {

namespace {

// The widget's material, or null: a widget drawn with the UI's default material has none of
// these properties.
engine::Material* WidgetMaterial(const engine::Component& c) {
    auto graphic = c.gameObject().GetComponent<engine::ui::Graphic>();
    return graphic && graphic->material ? graphic->material.get() : nullptr;
}

void SetColorIfPresent(engine::Material& m, std::string_view name, const engine::Color& value) {
    if (m.HasProperty(name)) m.SetColor(name, value);
}
void SetFloatIfPresent(engine::Material& m, std::string_view name, float value) {
    if (m.HasProperty(name)) m.SetFloat(name, value);
}
void SetPlacementIfPresent(engine::Material& m, std::string_view name, const engine::Vector2& offset,
                           const engine::Vector2& scale) {
    if (!m.HasProperty(name)) return;
    m.SetTextureOffset(name, offset);
    m.SetTextureScale(name, scale);
}

// ApplyTo is not virtual; the template picks the right one from the component's static type.
template <class T>
void ApplyEachFrame(const T& component) {
    if (auto* material = WidgetMaterial(component)) component.ApplyTo(*material);
}

}  // namespace

void ImagePropetyDissolve::ApplyTo(engine::Material& m) const {
    SetColorIfPresent(m, "_Tintcolor", _Tintcolor);
    // The material's property starts with a lower-case i, unlike the field and its described name.
    SetFloatIfPresent(m, "_intensity", _Intensity);
    SetPlacementIfPresent(m, "_dissolvemap", _DissolvemapOffset, _DissolvemapTilling);
    SetPlacementIfPresent(m, "_MaintexMask", _MaintexMaskOffset, _MaintexMaskTilling);
}

void ImagePropetyDissolve::Update() { ApplyEachFrame(*this); }

void ImagePropetyLine::ApplyTo(engine::Material& m) const {
    SetFloatIfPresent(m, "_Offset", _Offset);
    SetFloatIfPresent(m, "_texture_Alpha", _texture_Alpha);
}

void ImagePropetyLine::Update() { ApplyEachFrame(*this); }

void ImagePropetyMask::ApplyTo(engine::Material& m) const {
    // With the tint switched off the material keeps the colour it last had, including one pushed
    // from here earlier.
    if (enableColor) SetColorIfPresent(m, "_Tintcolor", _Tintcolor);
    SetPlacementIfPresent(m, "_main_tex", _Main_texOffset, _Main_texTilling);
    SetPlacementIfPresent(m, "_mask", _MaskOffset, _MaskTilling);
}

void ImagePropetyMask::Update() { ApplyEachFrame(*this); }

}  // namespace game

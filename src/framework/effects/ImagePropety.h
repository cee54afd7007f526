#pragma once
// Material animators of the effect widgets: an animation drives these fields, and each frame
// they are pushed into the widget's material, each only when that material has the property
// (the effect shaders differ in what they take).
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Properties.h"

namespace engine {
class Material;
}

namespace game {

// The dissolve effect: tint, intensity, and the placement of its dissolve map and mask.
class ImagePropetyDissolve : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ImagePropetyDissolve";

    engine::Color _Tintcolor{0.5f, 0.5f, 0.5f, 0.5f};
    float _Intensity = 1.f;
    engine::Vector2 _DissolvemapOffset{0, 0};
    engine::Vector2 _DissolvemapTilling{1, 1};
    engine::Vector2 _MaintexMaskOffset{0, 0};
    engine::Vector2 _MaintexMaskTilling{1, 1};

    static void Describe(engine::Properties<ImagePropetyDissolve>& p) {
        p.Colour("_Tintcolor", &ImagePropetyDissolve::_Tintcolor)
            .Float("_Intensity", &ImagePropetyDissolve::_Intensity)
            .Vec2("_DissolvemapOffset", &ImagePropetyDissolve::_DissolvemapOffset)
            .Vec2("_DissolvemapTilling", &ImagePropetyDissolve::_DissolvemapTilling)
            .Vec2("_MaintexMaskOffset", &ImagePropetyDissolve::_MaintexMaskOffset)
            .Vec2("_MaintexMaskTilling", &ImagePropetyDissolve::_MaintexMaskTilling);
    }

    // Pushes the fields into the material (what each frame does).
    void ApplyTo(engine::Material& material) const;

protected:
    void Update() override;
};

// The sweeping line effect: its offset and the texture's alpha.
class ImagePropetyLine : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ImagePropetyLine";

    float _Offset = 0.f;
    float _texture_Alpha = 0.f;

    static void Describe(engine::Properties<ImagePropetyLine>& p) {
        p.Float("_Offset", &ImagePropetyLine::_Offset).Float("_texture_Alpha", &ImagePropetyLine::_texture_Alpha);
    }

    void ApplyTo(engine::Material& material) const;

protected:
    void Update() override;
};

// The masked picture effect: tint (unless switched off) and the placement of picture and mask.
class ImagePropetyMask : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ImagePropetyMask";

    engine::Color _Tintcolor{0.5f, 0.5f, 0.5f, 0.5f};
    engine::Vector2 _Main_texOffset{0, 0};
    engine::Vector2 _Main_texTilling{1, 1};
    engine::Vector2 _MaskOffset{0, 0};
    engine::Vector2 _MaskTilling{1, 1};
    bool enableColor = true;

    static void Describe(engine::Properties<ImagePropetyMask>& p) {
        p.Colour("_Tintcolor", &ImagePropetyMask::_Tintcolor)
            .Vec2("_Main_texOffset", &ImagePropetyMask::_Main_texOffset)
            .Vec2("_Main_texTilling", &ImagePropetyMask::_Main_texTilling)
            .Vec2("_MaskOffset", &ImagePropetyMask::_MaskOffset)
            .Vec2("_MaskTilling", &ImagePropetyMask::_MaskTilling)
            .Bool("enableColor", &ImagePropetyMask::enableColor);
    }

    void ApplyTo(engine::Material& material) const;

protected:
    void Update() override;
};

}  // namespace game

/*
 * Fills a registry with the engine's own component types, one module after another, then adds what
 * templates and bundles need on top: the reader for the "rect" key and the loaders for two further
 * asset kinds.
 */
#include "engine/app/EngineTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/anim/AnimTypes.h"
#include "engine/assets/AssetRef.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/ListView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"

namespace engine {

// Works on the registry it is given; the asset kinds are registered through the overload that
// takes it, so they do not depend on Registry::Current().
void RegisterEngineTypes(Registry& registry) {
    RegisterCoreTypes(registry);
    RegisterRenderTypes(registry);
    RegisterPhysicsTypes(registry);
    RegisterAudioTypes(registry);
    RegisterAnimTypes(registry);
    ui::RegisterUiTypes(registry);
    ui::RegisterTextTypes(registry);
    ui::RegisterListViewTypes(registry);

    // A template's "rect" key makes its object's transform a RectTransform.
    Template::SetKeyReader(registry, "rect", ui::ReadRectKey, {"RectTransform"});
    // Bundles also carry sounds and physic materials.
    RegisterAssetKind(registry, std::string(AudioClip::kAssetKind),
                      {[](std::span<const std::uint8_t> bytes, const std::string& name) {
                           // Returned as the base Object, so that both kinds fit the same loader
                           // signature; the CastAsset beside it leads back to the concrete type.
                           return std::shared_ptr<Object>(LoadAudioClip(bytes, name));
                       },
                       CastAsset<AudioClip>});
    RegisterAssetKind(registry, std::string(PhysicMaterial::kAssetKind),
                      {[](std::span<const std::uint8_t> bytes, const std::string& name) {
                           // Views the bytes as text without copying them. The length is passed
                           // along, so no terminating zero is needed.
                           std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                           return std::shared_ptr<Object>(LoadPhysicMaterial(text, name));
                       },
                       CastAsset<PhysicMaterial>});
}

}  // namespace engine

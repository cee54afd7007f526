#include "app/RegisterAll.h"

#include "account/AccountTypes.h"
#include "app/DemoScene.h"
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
#include "framework/EffectTypes.h"
#include "framework/FrameworkTypes.h"
#include "framework/StartUpTypes.h"
#include "framework/VUIMgr.h"
#include "menu/MenuTypes.h"
#include "net/NetTypes.h"

namespace game {

void RegisterAll(engine::Registry& registry) {
    engine::RegisterCoreTypes(registry);
    engine::RegisterRenderTypes(registry);
    engine::RegisterPhysicsTypes(registry);
    engine::RegisterAudioTypes(registry);
    engine::RegisterAnimTypes(registry);
    engine::ui::RegisterUiTypes(registry);
    engine::ui::RegisterTextTypes(registry);
    engine::ui::RegisterListViewTypes(registry);

    // A template's "rect" key makes its object's transform a RectTransform.
    engine::Template::SetKeyReader(registry, "rect", engine::ui::ReadRectKey, {"RectTransform"});
    // Bundles also carry sounds and physic materials.
    engine::RegisterAssetKind(registry, std::string(engine::AudioClip::kAssetKind),
                              {[](std::span<const std::uint8_t> bytes, const std::string& name) {
                                   return std::shared_ptr<engine::Object>(engine::LoadAudioClip(bytes, name));
                               },
                               engine::CastAsset<engine::AudioClip>});
    engine::RegisterAssetKind(
        registry, std::string(engine::PhysicMaterial::kAssetKind),
        {[](std::span<const std::uint8_t> bytes, const std::string& name) {
             std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
             return std::shared_ptr<engine::Object>(engine::LoadPhysicMaterial(text, name));
         },
         engine::CastAsset<engine::PhysicMaterial>});

    RegisterFrameworkTypes(registry);
    RegisterUIPanelTypes(registry);
    RegisterStartUpTypes(registry);
    RegisterEffectTypes(registry);
    RegisterNetTypes(registry);
    RegisterMenuTypes(registry);
    RegisterAccountTypes(registry);
    RegisterDemoTypes(registry);
}

}  // namespace game

/*
 * Enters the framework's effect and helper components into the registry it is given, one
 * RegisterComponent call per class. It runs straight through, with no condition, result or state
 * of its own, so a class missing from the list is simply not registered by this call.
 */
#include "framework/EffectTypes.h"

#include "engine/core/Registry.h"
#include "framework/AutoMiddleAnchor.h"
#include "framework/BellWind.h"
#include "framework/BlurSizeChange.h"
#include "framework/Delay.h"
#include "framework/FadeMateralAlpha.h"
#include "framework/GravityAnimation.h"
#include "framework/ImageFitterText.h"
#include "framework/ImagePropety.h"
#include "framework/ImageUVOffset.h"
#include "framework/ParticleAutoDisable.h"
#include "framework/ParticleSystemStop.h"
#include "framework/ScreenSpriteMask.h"
#include "framework/SetRenderTarget.h"
#include "framework/ShakeCamera.h"
#include "framework/TestFPS.h"
#include "framework/UIButtonDebug.h"
#include "framework/UIParticleScale.h"
#include "framework/VerticalText.h"

namespace game {

// The list is longer than the includes, because some headers declare several of these classes.
// Before dropping an include, check which of the names below depend on it.
void RegisterEffectTypes(engine::Registry& registry) {
    registry.RegisterComponent<AutoMiddleAnchor>();
    registry.RegisterComponent<AutoMiddleSize>();
    registry.RegisterComponent<AutoUICameraSize>();
    registry.RegisterComponent<BellWind>();
    registry.RegisterComponent<BlurSizeChange>();
    registry.RegisterComponent<Delay>();
    registry.RegisterComponent<FadeMateralAlpha>();
    registry.RegisterComponent<GravityAnimation>();
    registry.RegisterComponent<ImageFitterText>();
    // The spellings here and in names such as FadeMateralAlpha and TransfromSoft are those of the
    // class declarations, so correcting one means renaming the class and its uses together.
    registry.RegisterComponent<ImagePropetyDissolve>();
    registry.RegisterComponent<ImagePropetyLine>();
    registry.RegisterComponent<ImagePropetyMask>();
    registry.RegisterComponent<ImageUVOffset>();
    registry.RegisterComponent<ParticleAutoDisable>();
    registry.RegisterComponent<ParticleAutoRelease>();
    registry.RegisterComponent<ParticleSystemStop>();
    registry.RegisterComponent<ScreenSpriteMask>();
    registry.RegisterComponent<SetRenderTarget>();
    registry.RegisterComponent<ShakeCamera>();
    registry.RegisterComponent<TestFPS>();
    registry.RegisterComponent<TextSizeFilter>();
    registry.RegisterComponent<TransfromSoft>();
    registry.RegisterComponent<UIButtonDebug>();
    registry.RegisterComponent<UIParticleScale>();
    registry.RegisterComponent<VerticalText>();
}

}  // namespace game

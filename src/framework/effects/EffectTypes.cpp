/*
 * Hands the effect and layout component classes to the engine's registry in one pass, together
 * with Delay, which lives under framework/util. The function keeps no state of its own; it only
 * writes to the registry it is given.
 */
#include "framework/effects/EffectTypes.h"

#include "engine/core/Registry.h"
#include "framework/effects/AutoMiddleAnchor.h"
#include "framework/effects/BellWind.h"
#include "framework/effects/BlurSizeChange.h"
#include "framework/util/Delay.h"
#include "framework/effects/FadeMateralAlpha.h"
#include "framework/effects/GravityAnimation.h"
#include "framework/effects/ImageFitterText.h"
#include "framework/effects/ImagePropety.h"
#include "framework/effects/ImageUVOffset.h"
#include "framework/effects/ParticleAutoDisable.h"
#include "framework/effects/ParticleSystemStop.h"
#include "framework/effects/ScreenSpriteMask.h"
#include "framework/effects/SetRenderTarget.h"
#include "framework/effects/ShakeCamera.h"
#include "framework/effects/TestFPS.h"
#include "framework/effects/UIButtonDebug.h"
#include "framework/effects/UIParticleScale.h"
#include "framework/effects/VerticalText.h"

namespace game {

// The lines stand in alphabetical order of class name, and a header may supply more than one
// class: AutoMiddleAnchor.h gives the first three. A new component needs its own line here, with
// its header included above, before scenes and templates can carry it by name.
void RegisterEffectTypes(engine::Registry& registry) {
    registry.RegisterComponent<AutoMiddleAnchor>();
    registry.RegisterComponent<AutoMiddleSize>();
    // Registered although it adds no behaviour, because templates still carry it on their camera
    // objects.
    registry.RegisterComponent<AutoUICameraSize>();
    registry.RegisterComponent<BellWind>();
    registry.RegisterComponent<BlurSizeChange>();
    registry.RegisterComponent<Delay>();
    registry.RegisterComponent<FadeMateralAlpha>();
    registry.RegisterComponent<GravityAnimation>();
    registry.RegisterComponent<ImageFitterText>();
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

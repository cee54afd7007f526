/*
 * Drives the background plane's shared material and the shadow projector's size. Describe exposes
 * each picture list as numbered slots; SetBackgroundTex copies one of the lists into usedTex and
 * shows its first picture; Update then picks from usedTex by the index in WinBackgroundState, when
 * one is provided, and eases the plane's colour and the projector. SetBackgroundTex has to run
 * before a state appears, since usedTex is empty until then and Update would find no picture to
 * show.
 */
#include "framework/effects/FadeMateralAlpha.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/loop/Time.h"
#include "engine/app/Provided.h"
#include "engine/platform/Clock.h"
#include "engine/render/Material.h"

namespace game {

namespace {

using TextureList = std::vector<std::shared_ptr<engine::Texture2D>>;

// A list of textures as numbered asset slots ("dayTex[0]" …): templates give each picture of a
// set by its asset reference. Cloning copies the whole list through the first slot.
void DescribeTextureList(engine::Properties<FadeMateralAlpha>& p, const std::string& name,
                         TextureList FadeMateralAlpha::*list, int slots) {
    for (int i = 0; i < slots; ++i) {
        engine::PropertyInfo info;
        info.name = fmt::format("{}[{}]", name, i);
        info.kind = engine::PropKind::Asset;
        info.refType = std::string(engine::Texture2D::kAssetKind);
        info.cppType = typeid(engine::Texture2D);
        const auto index = static_cast<std::size_t>(i);
        info.setAsset = [list, index](engine::Component& c, std::shared_ptr<void> asset) {
            auto& field = static_cast<FadeMateralAlpha&>(c).*list;
            // Slots may be filled in any order: setting slot 2 on an empty list makes it three
            // long, with null in 0 and 1.
            if (field.size() <= index) field.resize(index + 1);
            field[index] = std::static_pointer_cast<engine::Texture2D>(std::move(asset));
        };
        info.getAsset = [list, index](const engine::Component& c) -> std::shared_ptr<void> {
            const auto& field = static_cast<const FadeMateralAlpha&>(c).*list;
            return index < field.size() ? field[index] : nullptr;
        };
        // The slots share one vector, so slot 0 copies it whole, length included, and the others
        // have nothing left to do.
        if (i == 0)
            info.copy = [list](engine::Component& d, const engine::Component& s) {
                static_cast<FadeMateralAlpha&>(d).*list = static_cast<const FadeMateralAlpha&>(s).*list;
            };
        else
            info.copy = [](engine::Component&, const engine::Component&) {};
        p.list().push_back(std::move(info));
    }
}

// At 60 frames a second this is 6 / 60 = 0.1 of the remaining gap; frames of 1/6 s or longer clamp
// to 1 and land on the target instead of passing it.
float EaseFraction() { return std::clamp(FadeMateralAlpha::kEaseRate * engine::Time::deltaTime(), 0.f, 1.f); }

}  // namespace

void FadeMateralAlpha::Describe(engine::Properties<FadeMateralAlpha>& p) {
    DescribeTextureList(p, "dayTex", &FadeMateralAlpha::dayTex, kTexturesPerSet);
    DescribeTextureList(p, "duskTex", &FadeMateralAlpha::duskTex, kTexturesPerSet);
    DescribeTextureList(p, "nightTex", &FadeMateralAlpha::nightTex, kTexturesPerSet);
    p.Ref("projector", &FadeMateralAlpha::projector);
}

void FadeMateralAlpha::Awake() {
    render = gameObject().GetComponent<engine::MeshRenderer>();
    // Called for its side effect: it fills material_ while the renderer is alive, so OnDestroy has
    // a material to reset even if nothing else asked for it.
    Material();
}

std::shared_ptr<engine::Material> FadeMateralAlpha::Material() {
    if (render) material_ = render->sharedMaterial();
    return material_;
}

int FadeMateralAlpha::TimeKindForHour(int hour) {
    if (hour >= 7 && hour <= 17) return Day;
    if (hour == 18 || hour == 19) return Dusk;
    return Night;
}

int FadeMateralAlpha::SetBackgroundTex(int timeKind) {
    int kind = timeKind;
    if (kind != Day && kind != Dusk && kind != Night) kind = TimeKindForHour(engine::Clock::Now().hour);
    usedTex = kind == Night ? nightTex : kind == Dusk ? duskTex : dayTex;
    // Lets Update warn once more for the newly chosen set.
    warnedIndex_ = false;
    if (usedTex.empty() || !usedTex[0]) {
        engine::LogError(fmt::format("[FadeMateralAlpha.SetBackgroundTex] \"{}\" has no picture for time kind {}",
                                     gameObject().name(), kind));
        // The kind still tells the caller which lighting to load; the material keeps the back
        // picture it had.
        return kind;
    }
    if (auto material = Material()) material->SetTexture(kBackTexProperty, usedTex[0]);
    return kind;
}

void FadeMateralAlpha::Update() {
    const float fraction = EaseFraction();
    const WinBackgroundState* state = engine::Provided<WinBackgroundState>();
    // Without a state the projector eases back to 1, while the plane's colour stays as it was last
    // set.
    float shadowTarget = 1.f;
    if (state) {
        shadowTarget = state->shadowBlur;
        if (auto material = Material()) {
            const auto index = static_cast<std::size_t>(state->texIndex);
            if (state->texIndex >= 0 && index < usedTex.size()) {
                material->SetTexture(engine::ShaderProperty::kMainTex, usedTex[index]);
            } else if (!warnedIndex_) {
                // Once per chosen set: the page keeps asking every frame.
                warnedIndex_ = true;
                engine::LogError(fmt::format("[FadeMateralAlpha.Update] no picture {} in the set of \"{}\" ({} pictures)",
                                             state->texIndex, gameObject().name(), usedTex.size()));
            }
            const engine::Color current = material->GetColor(engine::ShaderProperty::kColor);
            // All four channels are eased, so a tinted plane also drifts to white while its alpha
            // follows the state.
            const engine::Color target(1, 1, 1, state->backAlpha);
            material->SetColor(engine::ShaderProperty::kColor, engine::Color::Lerp(current, target, fraction));
        }
    }
    if (projector) projector->orthographicSize += (shadowTarget - projector->orthographicSize) * fraction;
}

void FadeMateralAlpha::OnDestroy() {
    if (auto material = Material()) material->SetColor(engine::ShaderProperty::kColor, engine::Color(1, 1, 1, 0));
    material_.reset();
}

}  // namespace game

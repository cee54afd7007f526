/*
 * Turns JSON text into a surface material and blends the values of two touching surfaces. Loading
 * starts from a material holding the defaults and overwrites the fields the text names; the first
 * bad field drops the whole material, so callers never see a half-filled one.
 */
#include "engine/physics/PhysicMaterial.h"

#include <algorithm>
#include <array>

#include "engine/json/JsonText.h"
#include "engine/json/Json.h"
#include "engine/json/JsonNumber.h"
#include "engine/log/Log.h"

namespace engine {

float PhysicMaterial::Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
    // The enum's numeric order is the precedence. Example: 0.6 with Average against 0.2 with
    // Minimum takes Minimum and gives 0.2, whichever side comes first.
    switch (std::max(modeA, modeB)) {
        case PhysicMaterialCombine::Average: return (a + b) * 0.5f;
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
    }
    // Reached only when the mode is a number outside the four enumerators.
    return (a + b) * 0.5f;
}

namespace {

// The position in this list is cast to the enum, so both must keep the same order.
constexpr std::array<std::string_view, 4> kCombineNames{"Average", "Minimum", "Multiply", "Maximum"};

}  // namespace

std::shared_ptr<PhysicMaterial> LoadPhysicMaterial(std::string_view text, std::string name) {
    auto fail = [&](std::string_view what) -> std::shared_ptr<PhysicMaterial> {
        LogError(fmt::format("[PhysicMaterial.Load] \"{}\": {}", name, what));
        return nullptr;
    };
    std::string why;
    auto parsed = ParseJsonText(text, why);
    if (!parsed) return fail(fmt::format("invalid JSON: {}", why));
    Json j = std::move(*parsed);
    if (!j.is_object()) return fail("not a JSON object");
    auto material = std::make_shared<PhysicMaterial>(name);
    for (auto [key, field] : {std::pair{"dynamicFriction", &material->dynamicFriction},
                              std::pair{"staticFriction", &material->staticFriction},
                              std::pair{"bounciness", &material->bounciness}}) {
        auto it = j.find(key);
        if (it == j.end()) continue;
        if (!JsonNumberFits(*it, *field)) return fail(fmt::format("\"{}\" is not a number", key));
    }
    // An absent key keeps its default, but a present one must be a string spelled exactly as
    // listed, case included; a JSON null is refused.
    for (auto [key, field] : {std::pair{"frictionCombine", &material->frictionCombine},
                              std::pair{"bounceCombine", &material->bounceCombine}}) {
        auto it = j.find(key);
        if (it == j.end()) continue;
        auto known = it->is_string() ? std::find(kCombineNames.begin(), kCombineNames.end(), it->get<std::string>())
                                     : kCombineNames.end();
        if (known == kCombineNames.end())
            return fail(fmt::format("\"{}\" is not one of Average, Minimum, Multiply, Maximum", key));
        *field = static_cast<PhysicMaterialCombine>(known - kCombineNames.begin());
    }
    return material;
}

}  // namespace engine

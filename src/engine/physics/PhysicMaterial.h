#pragma once
// Surface properties of colliders, shared as an asset. A bundle stores one as a JSON file:
//   {"dynamicFriction": 0.6, "staticFriction": 0.6, "bounciness": 0,
//    "frictionCombine": "Average", "bounceCombine": "Average"}
// (every field optional; combine modes Average, Minimum, Multiply, Maximum).
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace engine {

// How the values of two touching surfaces become one. When the two differ, the later of
// Average < Minimum < Multiply < Maximum wins.
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

class PhysicMaterial : public Object {
public:
    static constexpr std::string_view kAssetKind = "PhysicMaterial";

    PhysicMaterial() = default;
    explicit PhysicMaterial(std::string name) { SetName(std::move(name)); }

    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    static float Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);
};

// Parses the JSON form above. Null with an error line for text that is not such an object or has
// a field of the wrong kind.
std::shared_ptr<PhysicMaterial> LoadPhysicMaterial(std::string_view text, std::string name);

}  // namespace engine

#pragma once
// Which mesh an object shows; its MeshRenderer says with which materials.
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
public:
    static constexpr std::string_view kTypeName = "MeshFilter";
    std::shared_ptr<Mesh> mesh;

    static void Describe(Properties<MeshFilter>& p) { p.Asset("mesh", &MeshFilter::mesh); }
};

}  // namespace engine

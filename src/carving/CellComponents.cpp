#include "carving/CellComponents.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/MeshFilter.h"

namespace game {

bool Wood::InitData(const engine::Ref<engine::GameObject>& sample) {
    sampleMesh.reset();
    if (!sample) {
        engine::LogWarning("[Wood.InitData] no sample cell: the cutting tables stay unbuilt");
        return false;
    }
    auto filter = sample->GetComponent<engine::MeshFilter>();
    if (!filter || !filter->mesh) {
        engine::LogWarning(fmt::format("[Wood.InitData] sample cell \"{}\" shows no mesh", sample->name()));
        return false;
    }
    sampleMesh = filter->mesh;
    return true;
}

}  // namespace game

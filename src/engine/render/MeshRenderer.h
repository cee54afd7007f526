#pragma once
// Draws its object's MeshFilter mesh: sub-mesh i with material i (sub-meshes without a material
// and materials without a sub-mesh are not drawn).
//
// Shared versus own materials: sharedMaterials are the assets as given, shared with every other
// renderer that uses them, so changing one changes them all. material() / materials() give this
// renderer its own copies instead: the first call clones the shared material in that slot and
// puts the clone in its place; later calls return the same clone. Assigning a shared material
// to a slot gives that slot up again.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/render/Material.h"

namespace engine {

class MeshRenderer : public Component {
public:
    static constexpr std::string_view kTypeName = "MeshRenderer";

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // The first slot (null when there is none).
    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    // Replaces the first slot (making one when there is none).
    void SetSharedMaterial(std::shared_ptr<Material> material);

    // This renderer's own copy of the first material (null when the slot is empty).
    std::shared_ptr<Material> material();
    // Own copies of every slot.
    const std::vector<std::shared_ptr<Material>>& materials();
    // Takes `material` as this renderer's own (no clone is made of it later).
    void SetMaterial(std::shared_ptr<Material> material);

    // Shadow stand-ins draw this renderer's mesh when set.
    bool castShadows = true;

    static void Describe(Properties<MeshRenderer>& p);

    ~MeshRenderer() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Material> Instance(std::size_t slot);
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> owned_;  // the slot holds this renderer's own copy
};

}  // namespace engine

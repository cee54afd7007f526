/*
 * Keeps two parallel lists, the material slots and a flag per slot telling whether the material
 * there is this renderer's own. Assigning shared materials clears the flags. Reading through
 * material() or materials() goes through Instance, which clones a shared material on first use and
 * sets its flag. Enabling puts the renderer into the EnabledList for its type; disabling or
 * destroying takes it out.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/EnabledList.h"

namespace engine {

MeshRenderer::~MeshRenderer() { EnabledList<MeshRenderer>::Of(*this).Remove(this); }
void MeshRenderer::OnEnable() { EnabledList<MeshRenderer>::Of(*this).Add(this); }
void MeshRenderer::OnDisable() { EnabledList<MeshRenderer>::Of(*this).Remove(this); }

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    owned_.assign(materials_.size(), false);
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
        owned_.push_back(false);
        return;
    }
    materials_[0] = std::move(material);
    owned_[0] = false;
}

// `slot` must be below the slot count, which both callers check first. A null slot stays null and
// unowned.
std::shared_ptr<Material> MeshRenderer::Instance(std::size_t slot) {
    if (!materials_[slot]) return nullptr;
    if (!owned_[slot]) {
        auto copy = materials_[slot]->Clone();
        copy->SetName(materials_[slot]->name() + " (Instance)");
        materials_[slot] = std::move(copy);
        owned_[slot] = true;
    }
    return materials_[slot];
}

std::shared_ptr<Material> MeshRenderer::material() { return materials_.empty() ? nullptr : Instance(0); }

const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
    for (std::size_t i = 0; i < materials_.size(); ++i) Instance(i);
    return materials_;
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
    SetSharedMaterial(std::move(material));
    // SetSharedMaterial has just made sure slot 0 exists and marked it shared. Raising the flag
    // makes Instance hand back this very object; a null stays unowned.
    owned_[0] = materials_[0] != nullptr;
}

void MeshRenderer::Describe(Properties<MeshRenderer>& p) {
    p.Bool("castShadows", &MeshRenderer::castShadows);
    // The slots as one list of material assets is not a kind the table has; templates give the
    // first slot, which is what single-material objects need.
    PropertyInfo info;
    info.name = "material";
    info.kind = PropKind::Asset;
    info.refType = std::string(Material::kAssetKind);
    info.cppType = typeid(Material);
    info.setAsset = [](Component& c, std::shared_ptr<void> a) {
        static_cast<MeshRenderer&>(c).SetSharedMaterial(std::static_pointer_cast<Material>(std::move(a)));
    };
    info.getAsset = [](const Component& c) { return std::shared_ptr<void>(static_cast<const MeshRenderer&>(c).sharedMaterial()); };
    // Copies all slots, not only the first. Even a clone the source owns counts as shared here, so
    // the destination's first material() call clones it again.
    info.copy = [](Component& d, const Component& s) {
        auto& dst = static_cast<MeshRenderer&>(d);
        auto& src = static_cast<const MeshRenderer&>(s);
        dst.materials_ = src.materials_;
        dst.owned_.assign(dst.materials_.size(), false);
    };
    p.list().push_back(std::move(info));
}

}  // namespace engine

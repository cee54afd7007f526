/*
 * Looks up and adds an atlas's sprites by a linear scan over names, refusing null sprites and
 * names already present.
 */
#include "engine/assets/Atlas.h"

namespace engine {

std::shared_ptr<Sprite> Atlas::GetSprite(std::string_view name) const {
    for (const auto& s : sprites_)
        if (s->name() == name) return s;
    return nullptr;
}

bool Atlas::AddSprite(std::shared_ptr<Sprite> sprite) {
    if (!sprite || GetSprite(sprite->name())) return false;
    sprites_.push_back(std::move(sprite));
    return true;
}

}  // namespace engine

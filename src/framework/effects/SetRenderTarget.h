#pragma once
// Carried by camera objects of some templates; the render target it once chose is now set in
// the templates themselves, so it does nothing.
#include <string_view>

#include "engine/core/Component.h"

namespace game {

class SetRenderTarget : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "SetRenderTarget";
};

}  // namespace game

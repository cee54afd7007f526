#pragma once
// Clipping of a subtree to a rectangle. Mask clips to the rectangle of the graphic on its own
// object (and hides that graphic unless showMaskGraphic); RectMask2D clips to its rectangle with
// no graphic needed. Pointer hits outside the rectangle miss everything below it.
#include <string_view>

#include "engine/core/Component.h"

namespace engine {
template <class T>
class Properties;
}

namespace engine::ui {

class Mask : public Component {
public:
    static constexpr std::string_view kTypeName = "Mask";
    bool showMaskGraphic = true;
    static void Describe(Properties<Mask>& p);

protected:
    void Awake() override;
};

class RectMask2D : public Component {
public:
    static constexpr std::string_view kTypeName = "RectMask2D";

protected:
    void Awake() override;
};

}  // namespace engine::ui

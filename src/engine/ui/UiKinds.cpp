/*
 * Answers which UI roles a component plays as a set of bits, running the casts once per class and
 * remembering the result. KindsOf looks up the object's dynamic type in a fixed hash table, then
 * in an overflow map, and calls Classify on a miss.
 */
#include "engine/ui/UiKinds.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ShineSweep.h"

namespace engine::ui {

namespace {
// The bits are independent: a class that is both a Graphic and an ILayoutElement gets both.
unsigned Classify(const Component& c) {
    unsigned k = 0;
    if (dynamic_cast<const Graphic*>(&c)) k |= kGraphicKind;
    if (dynamic_cast<const Canvas*>(&c)) k |= kCanvasKind;
    if (dynamic_cast<const CanvasGroup*>(&c)) k |= kCanvasGroupKind;
    if (dynamic_cast<const Mask*>(&c)) k |= kMaskKind;
    if (dynamic_cast<const RectMask2D*>(&c)) k |= kRectMask2DKind;
    if (dynamic_cast<const ILayoutElement*>(&c)) k |= kLayoutElementKind;
    if (dynamic_cast<const ILayoutController*>(&c)) k |= kLayoutControllerKind;
    if (dynamic_cast<const ILayoutSelfController*>(&c)) k |= kLayoutSelfControllerKind;
    if (dynamic_cast<const ILayoutGroup*>(&c)) k |= kLayoutGroupKind;
    if (dynamic_cast<const ILayoutIgnorer*>(&c)) k |= kLayoutIgnorerKind;
    if (dynamic_cast<const LayoutElement*>(&c)) k |= kLayoutElementComponentKind;
    if (dynamic_cast<const ShineSweep*>(&c)) k |= kShineSweepKind;
    return k;
}
}  // namespace

unsigned KindsOf(const Component& c) {
    // Keyed by the type_info object: one entry per class (two if a class had two, which only
    // costs a second classification). An open-addressed table, kept at most half full; the
    // classes beyond that (there are far fewer) go to a map.
    struct Slot {
        const std::type_info* type = nullptr;
        unsigned kinds = 0;
    };
    constexpr std::size_t kSlots = 512;
    static Slot table[kSlots];
    static std::size_t used = 0;
    static std::unordered_map<const std::type_info*, unsigned> overflow;
    const std::type_info* type = &typeid(c);
    // The shift drops low address bits, which alignment makes much alike. The mask wraps the index
    // and works because kSlots is a power of two.
    const std::size_t start = (reinterpret_cast<std::uintptr_t>(type) >> 4) & (kSlots - 1);
    for (std::size_t i = 0; i < kSlots; ++i) {
        Slot& s = table[(start + i) & (kSlots - 1)];
        // Entries are not removed, so reaching an empty slot proves that the type is not in the
        // table.
        if (s.type == type) return s.kinds;
        if (s.type) continue;
        // With 256 of 512 slots used, new classes go to the map; the remaining empty slots keep
        // probes for unknown types short.
        if (used >= kSlots / 2) break;
        s = {type, Classify(c)};
        ++used;
        return s.kinds;
    }
    auto it = overflow.find(type);
    if (it != overflow.end()) return it->second;
    return overflow.emplace(type, Classify(c)).first->second;
}

bool LiveAndEnabled(const Component& c) { return c.IsAlive() && c.enabled(); }

}  // namespace engine::ui

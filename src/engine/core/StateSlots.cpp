/*
 * Counts up from 0, handing out one number per call.
 */
#include "engine/core/StateSlots.h"

namespace engine::detail {

std::size_t NextStateSlot() {
    static std::size_t next = 0;
    return next++;
}

}  // namespace engine::detail

// The finish of an official level: the pose, the assembly test of the chosen plan step by step,
// and the hand-over of the result.
#include "carving/ToolPageMediator.h"

namespace game {}  // namespace game

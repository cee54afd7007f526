#include "data/GameConfigs.h"

#include "data/ContextRecord.h"

namespace game {

GameConfigs& GameConfigs::Get() { return ContextRecord<GameConfigs>("GameConfigs"); }

}  // namespace game

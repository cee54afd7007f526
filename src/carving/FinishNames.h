#pragma once
// The names the finish of the carving page uses, each spelled once (the texts are the game's own).
#include <string_view>

namespace game {

// Every tween of the assembly test carries this id; the settling watch waits for none to run.
inline constexpr std::string_view kMoveFinishShowObjTween = "MoveFinishShowObj";
inline constexpr std::string_view kFinishSound = "e13";
inline constexpr std::string_view kFinishAnimation = "LevelScene_Canvas_ani08";
inline constexpr std::string_view kNullState = "Null";
// Every tween runs at this speed from a third into a moving step until the step has settled.
inline constexpr float kFinishSlowScale = 0.3f;

}  // namespace game

#pragma once
// The one JSON type of the program: insertion-ordered, so records are written in field order
// and the text (which the game fingerprints) is byte-stable.
#include <nlohmann/json.hpp>

namespace engine {
using Json = nlohmann::ordered_json;
}

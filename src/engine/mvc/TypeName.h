#pragma once
// A class's name as a reader writes it, for log lines about a value of the wrong class.
#include <string>
#include <typeindex>

namespace engine {

std::string ReadableTypeName(std::type_index type);

}  // namespace engine

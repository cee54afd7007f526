#pragma once
// Player-typed and downloaded names end up in file names ("<guid>_<name>.json"). A name must
// never change where a file goes, so the name part is percent-encoded: every byte outside
// A-Z a-z 0-9 and '-' becomes "%XX" ('_' too, since it separates the guid and the name; '.',
// '/' and '%' too). Listing decodes it, so the displayed name is exactly what was typed. Files
// written before names were encoded decode to themselves.
#include <string>
#include <string_view>

namespace game::FileName {

std::string Encode(std::string_view name);
// "%XX" with two hex digits becomes the byte; anything else is kept as it stands.
std::string Decode(std::string_view component);

// Non-empty and only A-Z a-z 0-9 '-': safe as a path component as it stands (guids, ids).
bool IsPlainComponent(std::string_view text);

// Whether `path` lies inside the folder `root` (after resolving "." and ".." and any symbolic
// links of the parts that exist). The root itself does not count as inside.
bool IsUnder(const std::string& root, const std::string& path);

}  // namespace game::FileName

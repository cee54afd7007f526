#pragma once
// What the chapter list, its cells and the chapter map read of the current content set: its
// chapters, the recorded stars of an entry, the level titles, the templates and sprites of its
// runtime bundle, and a few widget steps on named children of those templates.
#include <memory>
#include <string>
#include <string_view>

#include "data/GameConfigs.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"

namespace game::chapters {

// The content set in use (0 the main set, 1 the expansion).
int CurrentSet();
// The interface language is one of the Chinese ones (the templates without the "L").
bool ChineseTexts();
// The server offers the expansion (the login reply's "global" switch "14" is "1").
bool ExpansionOffered();
// The first of a pair of template names under the Chinese languages, the second otherwise.
std::string_view ByLanguage(std::string_view chinese, std::string_view latin);
// The chapter list's cell template: the expansion's one cell, or the main set's by language.
std::string_view ListCellTemplate();

// The chapter of the current set at that index; null outside the table.
const ChapterConfig* Chapter(int index);
int ChapterCount();
// The best stars recorded for an entry (0 for none or an entry without a stage).
int EntryStars(int entryId);
// The text of the stage table's "title" of an entry ("" when it has none).
std::string StageTitle(int entryId);

// An instance of a template of the current set's runtime bundle under `parent`; none, with one
// warning per template, when the bundle lacks it.
engine::Ref<engine::GameObject> InstantiateContent(std::string_view templateName, engine::Transform* parent);
// Whether the current set's runtime bundle holds that template: quietly, or with the warning
// InstantiateContent gives.
bool HasContentTemplate(std::string_view templateName);
bool RequireContentTemplate(std::string_view templateName);
// A sprite of one of the set's atlases ("TitleIcon", "SubIcon"); null when the atlas or the
// sprite is missing, which leaves the template's picture in place.
std::shared_ptr<engine::Sprite> ContentSprite(std::string_view atlasName, std::string_view spriteName);

// Steps on the named child of a template instance; a missing child is reported once
// (FindNamed) and the step skipped.
void ShowChild(const engine::GameObject& root, std::string_view path, std::string_view templateName, bool show);

}  // namespace game::chapters

// The content check: every text key, panel or template name, sound id, sprite and asset
// reference that the game's code names exists in the packaged bundles (the authored ones and
// the generated pictures and sounds), every template is sound, and every text of the text table
// is there in all five interface languages.
//
// The code is read as text: the string literals handed to the text lookup, to the panel manager,
// to the audio manager and to sprite loads, "bundle:path" references, panel names ("UI...Panel")
// and the constants that name panels and templates. Comments are left out, so prose may mention
// names freely.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameStartFixture.h"
#include "engine/assets/AssetRef.h"
#include "engine/assets/Template.h"
#include "engine/platform/Paths.h"
#include "engine/text/Split.h"
#include "support/SourceLiterals.h"

namespace startup_flow {
namespace {

constexpr const char* kRuntime = "share/runtime";
constexpr const char* kAudio = "share/audio";
constexpr const char* kLanguages[] = {"chinese", "chinesetraditional", "english", "japanese", "korean"};

using Literal = testing_support::SourceLiteral;
using testing_support::ReadLiterals;

// The game's string literals (the engine names no content).
std::vector<Literal> GameLiterals() { return testing_support::GameSourceLiterals(); }

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string_view Trimmed(const Literal& l) { return testing_support::TrimmedBefore(l); }

// Literals that are the first argument of a call to one of `functions`.
std::vector<Literal> FirstArgumentsOf(const std::vector<Literal>& literals, std::initializer_list<std::string_view> functions) {
    std::vector<Literal> out;
    for (const auto& l : literals) {
        const std::string_view before = Trimmed(l);
        for (std::string_view f : functions) {
            if (!EndsWith(before, std::string(f) + "(")) continue;
            const std::size_t at = before.size() - f.size() - 1;
            // The whole name, not the tail of a longer one.
            if (at == 0 || !(std::isalnum(static_cast<unsigned char>(before[at - 1])) || before[at - 1] == '_')) {
                out.push_back(l);
                break;
            }
        }
    }
    return out;
}

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifier a literal is assigned to ("kPanelName = ..."), or "".
std::string AssignedName(const Literal& l) {
    std::string_view before = Trimmed(l);
    if (before.empty() || before.back() != '=') return {};
    before.remove_suffix(1);
    while (!before.empty() && std::isspace(static_cast<unsigned char>(before.back()))) before.remove_suffix(1);
    std::size_t start = before.size();
    while (start > 0 && IsIdentifierChar(before[start - 1])) --start;
    return std::string(before.substr(start));
}

bool IsPanelName(std::string_view s) {
    if (s.size() <= 7 || s.substr(0, 2) != "UI" || s.substr(s.size() - 5) != "Panel") return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// "share/runtime:path", "dlc0/runtime:path" ...
bool IsAssetReference(std::string_view s) {
    const std::size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon + 1 >= s.size()) return false;
    const std::string_view bundle = s.substr(0, colon);
    for (std::string_view group : {"share/", "custom/", "dlc"})
        if (bundle.substr(0, group.size()) == group) return engine::AssetRef::Parse(s).has_value();
    return false;
}

class ContentCheckTest : public GameStartFixture {
protected:
    ContentCheckTest() : literals(GameLiterals()) { texts = LoadTable("analysis"); }

    bool HasAsset(const std::string& bundle, const std::string& path, const char* kind) {
        return context->bundles().HasAsset(bundle + ":" + path, kind);
    }

    std::vector<Literal> literals;
};

TEST_F(ContentCheckTest, TheSourcesAreReadAsCode) {
    std::vector<Literal> found;
    ReadLiterals(R"code(// "InComment" /* "Nor" */
        auto a = Util::Words( "K_1" ); b = "http://x/y"; /* "Hidden" */ c = R"x(raw "q")x"; d = '"'; e = "\"esc";
        static constexpr std::string_view kPanelName = "UIThingPanel";)code",
                 "test", found);
    std::vector<std::string> texts;
    for (const auto& l : found) texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"K_1", "http://x/y", R"(raw "q")", R"(\"esc)", "UIThingPanel"}));
    EXPECT_EQ(FirstArgumentsOf(found, {"Words"}).size(), 1u);
    EXPECT_EQ(AssignedName(found.back()), "kPanelName");
    EXPECT_EQ(found.front().line, 2);
    EXPECT_EQ(found.back().line, 3) << "lines are counted through comments and raw literals";
    EXPECT_GT(literals.size(), 100u);
}

TEST_F(ContentCheckTest, EveryTextKeyInTheCodeHasAllFiveLanguages) {
    const auto keys = FirstArgumentsOf(literals, {"Words", "AnalysisWords"});
    EXPECT_FALSE(keys.empty());
    for (const auto& l : keys) {
        const std::string& key = l.text;
        SCOPED_TRACE(key + " in " + l.file);
        ASSERT_TRUE(texts.contains(key)) << "no text";
        for (const char* language : kLanguages) {
            const auto& row = texts[key];
            EXPECT_TRUE(row.contains(language) && row[language].is_string() && !row[language].get<std::string>().empty())
                << language;
        }
    }
}

TEST_F(ContentCheckTest, EveryRowOfTheTextTableHasAllFiveLanguages) {
    ASSERT_TRUE(texts.is_object());
    for (const auto& [key, row] : texts.items()) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(row.is_object());
        for (const char* language : kLanguages)
            EXPECT_TRUE(row.contains(language) && row[language].is_string() && !row[language].get<std::string>().empty())
                << language;
    }
}

TEST_F(ContentCheckTest, EveryPanelAndTemplateNamedInTheCodeExists) {
    std::vector<Literal> names = FirstArgumentsOf(literals, {"Show"});
    for (const auto& l : literals) {
        const std::string assigned = AssignedName(l);
        const bool namesTemplate = assigned.size() > 1 && assigned[0] == 'k' &&
                                   (assigned.find("Panel") != std::string::npos || assigned.find("Template") != std::string::npos);
        if (IsPanelName(l.text) || namesTemplate) names.push_back(l);
    }
    EXPECT_GT(names.size(), 5u);
    for (const auto& l : names) {
        SCOPED_TRACE(l.text + " in " + l.file);
        EXPECT_TRUE(HasAsset(kRuntime, l.text, "Template"));
    }
}

// The chapter side's templates come from the content set in use ("dlc{n}/runtime"), so each
// exists in every set; their constants are named k...Asset.
TEST_F(ContentCheckTest, EveryContentSetTemplateNamedInTheCodeExistsInEverySet) {
    std::vector<Literal> names;
    for (const auto& l : literals) {
        const std::string assigned = AssignedName(l);
        if (assigned.size() > 6 && assigned[0] == 'k' && EndsWith(assigned, "Asset")) names.push_back(l);
    }
    EXPECT_GE(names.size(), 6u);
    for (const auto& l : names)
        for (const char* bundle : {"dlc0/runtime", "dlc1/runtime"}) {
            SCOPED_TRACE(l.text + " in " + l.file);
            EXPECT_TRUE(HasAsset(bundle, l.text, "Template")) << bundle;
        }
}

TEST_F(ContentCheckTest, EverySoundIdInTheCodeIsAClipOfTheAudioBundle) {
    ASSERT_TRUE(context->bundles().Exists(kAudio))
        << "the generated sounds are missing: build the generated_assets target (or set JOINERY_GENERATED_ASSETS_DIR)";
    auto ids = FirstArgumentsOf(literals, {"PlaySound", "PlayMusic"});
    // Sounds a screen names as constants (kRevokeSound = "e15").
    for (const auto& l : literals) {
        const std::string assigned = AssignedName(l);
        if (assigned.size() > 5 && assigned[0] == 'k' && assigned.ends_with("Sound")) ids.push_back(l);
    }
    EXPECT_FALSE(ids.empty());
    for (const auto& l : ids) {
        SCOPED_TRACE(l.text + " in " + l.file);
        EXPECT_TRUE(HasAsset(kAudio, l.text, "AudioClip"));
    }
}

// The loading page shows a chapter's tip as the text of its first two parts and the picture
// "Tip" + its third part: every chapter of both content sets has tips, each with both.
TEST_F(ContentCheckTest, EveryChaptersLoadingTipsHaveTheirTextsAndPictures) {
    for (int set = 0; set < 2; ++set) {
        const std::string bundleName = "dlc" + std::to_string(set) + "/runtime";
        SCOPED_TRACE(bundleName);
        auto bundle = context->bundles().Load(bundleName);
        ASSERT_TRUE(bundle);
        auto table = bundle->LoadAsset<engine::TextAsset>("chapter" + std::to_string(set));
        ASSERT_TRUE(table);
        const auto chapters = engine::ParseJson(table->text(), "chapters");
        ASSERT_TRUE(chapters && chapters->is_array() && !chapters->empty());
        for (const auto& chapter : *chapters) {
            const auto tips = chapter.value("tipId", engine::Json::array());
            EXPECT_FALSE(tips.empty()) << chapter.dump();
            for (const auto& tip : tips) {
                SCOPED_TRACE(tip.dump());
                ASSERT_TRUE(tip.is_string());
                const std::string id = tip.get<std::string>();
                const auto parts = engine::SplitText(id, '_');
                ASSERT_EQ(parts.size(), 3u);
                const std::string key = std::string(parts[0]) + "_" + std::string(parts[1]);
                EXPECT_TRUE(texts.contains(key)) << key;
                EXPECT_TRUE(HasAsset(kRuntime, "Tip" + std::string(parts[2]), "Sprite"));
            }
        }
    }
}

TEST_F(ContentCheckTest, EverySpriteAndAssetReferenceInTheCodeExists) {
    for (const auto& l : FirstArgumentsOf(literals, {"LoadAsset<engine::Sprite>"})) {
        SCOPED_TRACE(l.text + " in " + l.file);
        EXPECT_TRUE(HasAsset(kRuntime, l.text, "Sprite"));
    }
    for (const auto& l : literals) {
        if (!IsAssetReference(l.text)) continue;
        SCOPED_TRACE(l.text + " in " + l.file);
        EXPECT_TRUE(context->bundles().HasAsset(l.text));
    }
}

TEST_F(ContentCheckTest, EveryTemplateIsSoundAndItsStringReferencesExist) {
    auto bundle = context->bundles().Load(kRuntime);
    ASSERT_TRUE(bundle);
    int templates = 0;
    for (const auto& name : bundle->GetAllAssetNames()) {
        if (bundle->KindOf(name) != "Template") continue;
        ++templates;
        SCOPED_TRACE(name);
        auto tree = bundle->LoadAsset<engine::Template>(name);
        ASSERT_TRUE(tree);
        EXPECT_EQ(engine::CheckTemplate(tree->json(), &context->bundles()), std::vector<std::string>{});

        // References the property tables keep as text: the video's description, and the
        // pictures and materials of the language-switch components.
        std::vector<const engine::Json*> pending{&tree->json()};
        while (!pending.empty()) {
            const engine::Json& node = *pending.back();
            pending.pop_back();
            for (const auto& component : node.value("components", engine::Json::array())) {
                const std::string type = component.value("type", std::string());
                const engine::Json props = component.value("props", engine::Json::object());
                if (type == "MediaPlayer") {
                    const std::string video = props.value("videoPath", std::string());
                    EXPECT_TRUE(context->bundles().HasAsset(video, "TextAsset")) << "video " << video;
                }
                for (const char* list : {"sprites", "materials"})
                    for (const auto& ref : props.value(list, engine::Json::array()))
                        EXPECT_TRUE(context->bundles().HasAsset(ref.get<std::string>(),
                                                                std::string_view(list) == "sprites" ? "Sprite" : "Material"))
                            << type << " " << ref;
            }
            if (auto children = node.find("children"); children != node.end())
                for (const auto& child : *children) pending.push_back(&child);
        }
    }
    EXPECT_GT(templates, 5);
}

}  // namespace
}  // namespace startup_flow

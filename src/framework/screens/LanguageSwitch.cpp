/*
 * Matches objects, pictures and materials on a screen to the interface language. In Start a
 * component looks up the provided lists, gives up when there are none, and otherwise adds itself
 * to its own list and applies the current language; the font component only registers.
 * RefreshLanguageSwitches later walks those lists and runs the same refresh methods again. The
 * choice of an entry rests on IsCurrent, which compares the language name at an index with the
 * game's setting, so the lists beside "languages" must keep its order.
 */
#include "framework/screens/LanguageSwitch.h"

#include <algorithm>

#include "engine/app/AppContext.h"
#include "engine/app/Provided.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/log/Log.h"
#include "engine/mvc/Facade.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "data/GameSettingData.h"
#include "framework/managers/ResMgr.h"
#include "framework/screens/ScreenNames.h"

namespace game {

namespace {

template <class T>
void RefreshAll(const std::vector<engine::Ref<T>>& list, void (T::*refresh)()) {
    // A refresh may register more components; those wait for the next language change.
    const auto snapshot = list;
    // The reference is tested just before its call, so a component destroyed by an earlier refresh
    // in the same pass is skipped too.
    for (const auto& entry : snapshot)
        if (entry) (entry.get()->*refresh)();
}

// A component added twice keeps one entry, so a language change refreshes it once.
template <class T>
void AddOnce(std::vector<engine::Ref<T>>& list, T& component) {
    const engine::Ref<T> ref(&component);
    if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
}

// A template because each component describes itself through Properties of its own type, while the
// field sits in the shared base.
template <class T>
void DescribeLanguages(engine::Properties<T>& p) {
    p.Data("languages", &LanguageSwitchBase::languages);
}

// A missing key and a value that is not text both give an empty string, so one bad field does not
// cost the other fonts.
std::string StringProp(const engine::Json& props, const char* name) {
    auto it = props.find(name);
    return it != props.end() && it->is_string() ? it->template get<std::string>() : std::string();
}

}  // namespace

void LanguageSwitchLists::RefreshLanguageSwitches() {
    RefreshAll(AFontChange, &AutoFontsChange::RefreshFont);
    RefreshAll(AImageChange, &AutoImageChange::RefreshImage);
    RefreshAll(AImageMatChange, &AutoImageMatChange::RefreshImage);
    RefreshAll(AObjectChange, &AutoObjectChange::RefreshObject);
    RefreshAll(AObjectsChange, &AutoObjectsChange::RefreshObject);
}

// FontPathRef ------------------------------------------------------------------------------------

void FontPathRef::Describe(engine::Properties<FontPathRef>& p) {
    // LoadFromTemplate reads these same four keys straight from the template's JSON, so a renamed
    // property must change there as well.
    p.String("Chinese", &FontPathRef::Chinese)
        .String("ChineseTitle", &FontPathRef::ChineseTitle)
        .String("English", &FontPathRef::English)
        .String("EnglishTitle", &FontPathRef::EnglishTitle);
}

// Searches only the "components" array at the top of the template's JSON and takes the first entry
// of this type; one on a nested object is not found.
std::optional<FontPathRef::Fonts> FontPathRef::LoadFromTemplate() {
    auto* res = ResMgr::Instance();
    auto bundle = res ? res->ShareRuntime() : nullptr;
    auto tree = bundle ? bundle->LoadAsset<engine::Template>(kTemplate) : nullptr;
    if (!tree) return std::nullopt;  // the asset layer said why
    const engine::Json& json = tree->json();
    auto components = json.find("components");
    if (components != json.end() && components->is_array())
        for (const auto& c : *components) {
            if (!c.is_object() || c.value("type", std::string()) != kTypeName) continue;
            // A component without "props" still counts as found: the result is then four empty
            // names, not nullopt.
            const engine::Json props = c.value("props", engine::Json::object());
            return Fonts{StringProp(props, "Chinese"), StringProp(props, "ChineseTitle"), StringProp(props, "English"),
                         StringProp(props, "EnglishTitle")};
        }
    engine::LogError("[FontPathRef.LoadFromTemplate] \"FontRef\" has no FontPathRef");
    return std::nullopt;
}

// LanguageSwitchBase -----------------------------------------------------------------------------

LanguageSwitchLists* LanguageSwitchBase::FindLists() {
    return engine::Provided<LanguageSwitchLists>();
}

// An index past the end and a name that does not parse are never current. With languages
// "Chinese", "English" and the setting on English, entry 0 gives false, 1 true and 2 false.
bool LanguageSwitchBase::IsCurrent(std::size_t i) const {
    if (i >= languages.size()) return false;
    auto language = GameSettingData::ParseLanguage(languages[i]);
    return language && *language == GameSettingData::LanguageValue();
}

// AutoObjectsChange ------------------------------------------------------------------------------

void AutoObjectsChange::Describe(engine::Properties<AutoObjectsChange>& p) {
    DescribeLanguages(p);
    p.RefList("objects", &AutoObjectsChange::objects).Data("counts", &AutoObjectsChange::counts);
}

void AutoObjectsChange::Start() {
    auto* lists = FindLists();
    if (!lists) return;
    AddOnce(lists->AObjectsChange, *this);
    RefreshObject();
}

// Deals the flat object list out in order, one running index across all entries. With three
// languages, counts {2, 1} and objects a, b, c, d, entry 0 gets a and b, entry 1 gets c, entry 2
// gets nothing and d belongs to no entry. A negative count is taken as 0, and entries stay short
// when the objects run out.
std::vector<std::vector<engine::Ref<engine::GameObject>>> AutoObjectsChange::Entries() const {
    std::vector<std::vector<engine::Ref<engine::GameObject>>> entries(languages.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t count = counts.empty() ? 1 : (i < counts.size() && counts[i] > 0 ? counts[i] : 0);
        for (std::size_t k = 0; k < count && next < objects.size(); ++k) entries[i].push_back(objects[next++]);
    }
    return entries;
}

// Everything is switched off before anything is switched on, so an object shared by two entries is
// not hidden again after it was shown. Objects that fall to no entry are left as they are.
void AutoObjectsChange::RefreshObject() {
    const auto entries = Entries();
    for (const auto& entry : entries)
        for (const auto& object : entry)
            if (object) object->SetActive(false);
    // The index is tested before it is lowered, so the body sees size - 1 down to 0 and an empty
    // list is skipped.
    for (std::size_t i = entries.size(); i-- > 0;)
        if (IsCurrent(i)) {
            for (const auto& object : entries[i])
                if (object) object->SetActive(true);
            return;
        }
}

// Searches from the front, RefreshObject from the back: with languages English, Chinese, English
// the objects of entry 0 are returned while those of entry 2 are shown. A current entry without
// objects gives an empty list, not nullopt.
std::optional<std::vector<engine::Ref<engine::GameObject>>> AutoObjectsChange::GetActiveObjects() const {
    const auto entries = Entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (IsCurrent(i)) return entries[i];
    return std::nullopt;
}

// AutoObjectChange -------------------------------------------------------------------------------

void AutoObjectChange::Describe(engine::Properties<AutoObjectChange>& p) {
    DescribeLanguages(p);
    p.RefList("objects", &AutoObjectChange::objects);
}

void AutoObjectChange::Start() {
    auto* lists = FindLists();
    if (!lists) return;
    AddOnce(lists->AObjectChange, *this);
    RefreshObject();
}

// Each object is set on its own, so one listed under two languages ends with the state of its
// later entry. Entries beyond the shorter list are not touched.
void AutoObjectChange::RefreshObject() {
    for (std::size_t i = 0; i < objects.size() && i < languages.size(); ++i)
        if (objects[i]) objects[i]->SetActive(IsCurrent(i));
}

// An empty reference means either that no entry matches or that the matching entry has no object.
engine::Ref<engine::GameObject> AutoObjectChange::GetActiveObject() const {
    for (std::size_t i = 0; i < objects.size() && i < languages.size(); ++i)
        if (IsCurrent(i)) return objects[i];
    return {};
}

// AutoImageChange --------------------------------------------------------------------------------

void AutoImageChange::Describe(engine::Properties<AutoImageChange>& p) {
    DescribeLanguages(p);
    p.Data("sprites", &AutoImageChange::sprites);
}

void AutoImageChange::Start() {
    auto* lists = FindLists();
    if (!lists) return;
    // Fetched before the first refresh, which does nothing without it. An object with no Image
    // still gets listed.
    image = gameObject().GetComponent<engine::ui::Image>();
    AddOnce(lists->AImageChange, *this);
    RefreshImage();
}

void AutoImageChange::RefreshImage() {
    if (!image) return;
    auto* context = engine::AppContext::Current();
    if (!context) return;
    for (std::size_t i = 0; i < sprites.size() && i < languages.size(); ++i) {
        if (!IsCurrent(i)) continue;
        auto sprite = context->bundles().LoadAsset<engine::Sprite>(sprites[i]);
        if (!sprite) return;  // the asset layer said why; the image keeps its picture
        image->SetSprite(std::move(sprite));
        // Comes after SetSprite because the native size is that of the sprite now shown.
        image->SetNativeSize();
        return;
    }
}

// AutoImageMatChange -----------------------------------------------------------------------------

void AutoImageMatChange::Describe(engine::Properties<AutoImageMatChange>& p) {
    DescribeLanguages(p);
    p.Data("materials", &AutoImageMatChange::materials);
}

void AutoImageMatChange::Start() {
    auto* lists = FindLists();
    if (!lists) return;
    image = gameObject().GetComponent<engine::ui::Image>();
    AddOnce(lists->AImageMatChange, *this);
    RefreshImage();
}

// The loop goes on after a match, so a later match replaces an earlier one; if the later material
// fails to load, the earlier one stays.
void AutoImageMatChange::RefreshImage() {
    if (!image) return;
    auto* context = engine::AppContext::Current();
    if (!context) return;
    for (std::size_t i = 0; i < materials.size() && i < languages.size(); ++i) {
        if (!IsCurrent(i)) continue;
        if (auto material = context->bundles().LoadAsset<engine::Material>(materials[i])) image->material = std::move(material);
    }
}

// AutoFontsChange --------------------------------------------------------------------------------

void AutoFontsChange::Describe(engine::Properties<AutoFontsChange>& p) {
    p.Bool("useTitleFont", &AutoFontsChange::useTitleFont);
}

// Calls no refresh, as RefreshFont leaves the label alone. If the font template cannot be read,
// fontRoot is empty and the component registers all the same.
void AutoFontsChange::Start() {
    auto* lists = FindLists();
    if (!lists) return;
    textCmp = gameObject().GetComponent<engine::ui::Text>();
    fontRoot = FontPathRef::LoadFromTemplate();
    AddOnce(lists->AFontChange, *this);
}

}  // namespace game

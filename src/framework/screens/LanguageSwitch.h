#pragma once
// Small components that adapt a screen to the interface language: objects shown per language,
// a picture or a material per language, and the font reference of a label. Each registers with
// the menu's long-lived proxy when it starts (the lists it provides while it is registered) and
// refreshes once; after a language change the proxy refreshes every one of them that still
// exists. A component that starts while no such proxy is registered neither registers nor
// refreshes.
//
// Entries are written in templates as parallel lists: "languages" (platform language names,
// "Chinese" is its own language, apart from "ChineseSimplified") beside the objects, sprites or materials of each entry.
// Pictures and materials are "bundle:path" references, loaded when shown.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/Application.h"

namespace engine {
class GameObject;
template <class T>
class Properties;
}  // namespace engine
namespace engine::mvc {
class Proxy;
}
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class AutoObjectsChange;
class AutoObjectChange;
class AutoImageChange;
class AutoImageMatChange;
class AutoFontsChange;

// The lists of registered language-switch components, kept by the menu's proxy, which provides
// them (engine::Provide) while it is registered. A destroyed component stays listed and is
// skipped.
class LanguageSwitchLists {
public:
    virtual ~LanguageSwitchLists() = default;

    std::vector<engine::Ref<AutoFontsChange>> AFontChange;
    std::vector<engine::Ref<AutoImageChange>> AImageChange;
    std::vector<engine::Ref<AutoImageMatChange>> AImageMatChange;
    std::vector<engine::Ref<AutoObjectChange>> AObjectChange;
    std::vector<engine::Ref<AutoObjectsChange>> AObjectsChange;

    // Refreshes every listed component that still exists, list by list: fonts, images, image
    // materials, objects, object groups.
    void RefreshLanguageSwitches();
};

// The fonts of the template "FontRef" of "share/runtime", by the font library's names.
class FontPathRef : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "FontPathRef";
    static constexpr std::string_view kTemplate = "FontRef";

    std::string Chinese;
    std::string ChineseTitle;
    std::string English;
    std::string EnglishTitle;

    static void Describe(engine::Properties<FontPathRef>& p);

    struct Fonts {
        std::string Chinese, ChineseTitle, English, EnglishTitle;
    };
    // The fonts the template sets, read without making its objects; none (logged) when the
    // template or its FontPathRef is missing.
    static std::optional<Fonts> LoadFromTemplate();
};

// Shared by the components below: the proxy lookup and the language of each entry.
class LanguageSwitchBase : public engine::Component {
public:
    std::vector<std::string> languages;

protected:
    // The lists the menu's proxy provides while it is registered, or null.
    LanguageSwitchLists* FindLists();
    // Whether entry i is of the current interface language.
    bool IsCurrent(std::size_t i) const;
};

class AutoObjectsChange : public LanguageSwitchBase {
public:
    static constexpr std::string_view kTypeName = "AutoObjectsChange";

    // The objects of all entries in entry order; entry i has counts[i] of them (one each when
    // counts is empty).
    std::vector<engine::Ref<engine::GameObject>> objects;
    std::vector<int> counts;

    static void Describe(engine::Properties<AutoObjectsChange>& p);

    // Every listed object goes inactive, then those of the last entry of the current language
    // are activated.
    void RefreshObject();
    // The objects of the first entry of the current language; none when there is no such entry.
    std::optional<std::vector<engine::Ref<engine::GameObject>>> GetActiveObjects() const;

protected:
    void Start() override;

private:
    // The objects of each entry.
    std::vector<std::vector<engine::Ref<engine::GameObject>>> Entries() const;
};

class AutoObjectChange : public LanguageSwitchBase {
public:
    static constexpr std::string_view kTypeName = "AutoObjectChange";

    std::vector<engine::Ref<engine::GameObject>> objects;  // one per entry

    static void Describe(engine::Properties<AutoObjectChange>& p);

    // Each entry's object is active exactly when its language is the current one.
    void RefreshObject();
    engine::Ref<engine::GameObject> GetActiveObject() const;

protected:
    void Start() override;
};

class AutoImageChange : public LanguageSwitchBase {
public:
    static constexpr std::string_view kTypeName = "AutoImageChange";

    std::vector<std::string> sprites;  // "bundle:path", one per entry
    engine::Ref<engine::ui::Image> image;

    static void Describe(engine::Properties<AutoImageChange>& p);

    // The image shows the first current-language entry's sprite at its native size; nothing
    // changes when no entry matches.
    void RefreshImage();

protected:
    void Start() override;
};

class AutoImageMatChange : public LanguageSwitchBase {
public:
    static constexpr std::string_view kTypeName = "AutoImageMatChange";

    std::vector<std::string> materials;  // "bundle:path", one per entry
    engine::Ref<engine::ui::Image> image;

    static void Describe(engine::Properties<AutoImageMatChange>& p);

    // The image takes the material of each current-language entry in turn (the last one stays).
    void RefreshImage();

protected:
    void Start() override;
};

class AutoFontsChange : public LanguageSwitchBase {
public:
    static constexpr std::string_view kTypeName = "AutoFontsChange";

    bool useTitleFont = false;
    engine::Ref<engine::ui::Text> textCmp;
    std::optional<FontPathRef::Fonts> fontRoot;

    static void Describe(engine::Properties<AutoFontsChange>& p);

    // The label keeps the font it was designed with.
    void RefreshFont() {}

protected:
    void Start() override;
};

}  // namespace game

/*
 * Builds small UI trees as JSON and writes them to disk in the layout the bundles are read from.
 * Short helpers make rectangles, components and nodes; the cell, board and map builders combine
 * them into whole trees, whose child names and component types are what the menu looks up. The
 * writer at the end stores each tree as a template file, collects a listing for each bundle as it
 * goes and writes the listings last, when they are complete. Atlases go the same way under a root
 * of their own, and only when one is given.
 */
#pragma once
// Small templates of the content sets' bundles for the chapter side of the menu (tests and the
// chapter list's benchmark): the main set's chapter cell "CellView" (items "0" "1" "2" stacked,
// the borders), the level cell "CellSub", the map board "Template", a chapter's map "Map{n}"
// and the expansion's chapter cell, with the children and clips the menu reaches for by name.
// WriteChapterTemplates lays them out as bundles "dlc0/runtime" and "dlc1/runtime" under a root.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/json/Json.h"
#include "engine/json/JsonText.h"
#include "engine/render/Texture2D.h"

namespace menu_test {

using engine::Json;

namespace chapter_templates {

// Each argument is an x, y pair. The pivot is fixed at the middle, so position gives where the
// node's centre lies from its anchors, not a corner.
inline Json Rect(std::vector<float> anchorMin, std::vector<float> anchorMax, std::vector<float> size,
                 std::vector<float> position = {0, 0}) {
    return Json{{"anchorMin", anchorMin}, {"anchorMax", anchorMax}, {"sizeDelta", size},
                {"anchoredPosition", position}, {"pivot", {0.5, 0.5}}};
}
// Anchors on opposite corners with a size of 0 stretch the node over its whole parent.
inline Json FullRect() { return Rect({0, 0}, {1, 1}, {0, 0}); }

// The one shape all the trees are made of. A node without a rectangle of its own fills its parent,
// so only the parts whose place or size matters pass one.
inline Json Node(const std::string& name, Json components = Json::array(), Json children = Json::array(),
                 Json rect = FullRect()) {
    // A caller's bare {} arrives here as null, not as an empty list. Turning it into an array
    // keeps null out of the written template, where a list is expected.
    if (components.is_null()) components = Json::array();
    if (children.is_null()) children = Json::array();
    return Json{{"name", name}, {"layer", "UI"}, {"rect", std::move(rect)}, {"components", std::move(components)},
                {"children", std::move(children)}};
}
inline Json Component(const std::string& type, Json props = Json::object()) {
    return Json{{"type", type}, {"props", std::move(props)}};
}
// No sprite is set: the trees carry the structure, not the pictures.
inline Json Image() { return Component("Image"); }
inline Json Text() { return Component("Text", {{"text", ""}, {"fontSize", 30}}); }
inline Json Group() { return Component("CanvasGroup", {{"alpha", 1}, {"blocksRaycasts", true}}); }
// The clips have a name and a length but no tracks, so they can be played and run their time
// without moving anything.
inline Json Clips(const std::vector<std::string>& names) {
    Json clips = Json::array();
    for (const auto& name : names) clips.push_back({{"name", name}, {"length", 0.5}, {"tracks", Json::array()}});
    return Component("ClipPlayer", {{"clips", clips}});
}
// A picture that also carries the dissolve component, as the pieces of the chapter cell's two
// animated borders do.
inline Json Dissolving(const std::string& name) { return Node(name, {Image(), Component("ImagePropetyDissolve")}); }

// A chapter item of a chapter cell, stacked from the cell's top.
inline Json ChapterItem(int i) {
    // The nested nodes come first, as they have children of their own: "Lock/par_line",
    // "Lock/LockImgFlag" and "Mask/Image" are paths below the item.
    Json lock = Node("Lock", {Image()}, {Node("par_line", {Image()}), Node("LockImgFlag", {Image()})});
    Json mask = Node("Mask", {Image()}, {Node("Image", {Image()})});
    Json children = {Node("Image", {Image()}), Node("bg", {Image()}), lock, mask, Node("Text_lock", {Text()}),
                     Node("FinishFlag", {Image()}), Node("Finish", {Image()}), Node("smoke", {Image()}),
                     Node("Text_id", {Text()}), Node("Text_title", {Text()}), Node("Style", {Image()}),
                     Node("LockImage", {Image()})};
    // Anchored along the cell's top edge, as wide as the cell and 300 high. The centres lie 320
    // apart, at -200, -520 and -840 for items 0, 1 and 2, which leaves a gap of 20 between them.
    return Node(std::to_string(i),
                {Image(), Component("Button"), Group(), Clips({"CellView_ani01", "CellView_ani03", "CellView_ani04"})},
                children, Rect({0, 1}, {1, 1}, {0, 300}, {0, -200.f - 320.f * static_cast<float>(i)}));
}

// Makes the cell's tree and, beside it, the table of references its LevelCellView is given. Both
// are filled in the same loop so that they can't drift apart.
inline Json ChapterCell(const std::string& name) {
    Json items = Json::array();
    // Six lists with one slot per item. Slot i of each list must belong to item i, so they are
    // appended to together.
    Json refs = {{"scrollItem", Json::array()}, {"idText", Json::array()}, {"scrollText", Json::array()},
                 {"scrollImg", Json::array()}, {"mainImg", Json::array()}, {"mainLockImg", Json::array()}};
    for (int i = 0; i < 3; ++i) {
        const std::string at = std::to_string(i);
        items.push_back(ChapterItem(i));
        // A reference is the path from the cell's root, a colon and the component's type: for item
        // 1 these are "1:CanvasGroup", "1/Text_id:Text" and so on. Renaming a child in ChapterItem
        // means changing its path here too.
        refs["scrollItem"].push_back(at + ":CanvasGroup");
        refs["idText"].push_back(at + "/Text_id:Text");
        refs["scrollText"].push_back(at + "/Text_title:Text");
        refs["scrollImg"].push_back(at + "/Style:Image");
        refs["mainImg"].push_back(at + "/Image:Image");
        refs["mainLockImg"].push_back(at + "/LockImage:Image");
    }
    // Json::array states outright that this single node is a list, so that the loop can append to
    // it. The front border gets "Image0" to "Image6", the end one below "Image0" to "Image8".
    Json front = Json::array({Node("Toggle", {Image()})});
    for (int k = 0; k < 7; ++k) front.push_back(Dissolving("Image" + std::to_string(k)));
    Json end = Json::array({Node("Toggle", {Image()})});
    for (int k = 0; k < 9; ++k) end.push_back(Dissolving("Image" + std::to_string(k)));
    // The borders are added after the three items, so the items keep child positions 0 to 2 and
    // the borders follow them.
    items.push_back(Node("boderFront", {Clips({"boderFront"})}, front));
    items.push_back(Node("boderBack", {Image()}));
    items.push_back(Node("boderBackEnd", {Clips({"boderBackEnd_run"})}, end));
    return Node(name, {Component("LevelCellView", refs)}, items);
}

// Unlike the chapter cell, SubCellView gets no references here, so the child names in this tree
// are all there is to find its parts by.
inline Json LevelCell(const std::string& name) {
    // Each star has a clip player of its own, so one can be played without the others.
    Json stars = Json::array();
    for (int k = 0; k < 3; ++k)
        stars.push_back(Node(std::to_string(k), {Clips({"CellSub_star_ani01"})},
                             {Node("Toggle", {Image(), Component("ImagePropetyDissolve")}), Node("ToggleFlag", {Image()})}));
    Json children = {Node("Text_title", {Text()}),
                     Node("Text_lock", {Text()}),
                     Node("ViewLine", {Image()}),
                     Node("View", {Image()}),
                     Node("Lock", {Image()}, {Node("View2", {Image()}), Node("par_line", {Image()})}),
                     Node("bg", {Image()}),
                     Node("Star", {}, stars),
                     Node("FinishFlag", {Image()}),
                     Node("Finish", {Image()})};
    // Fixed at 360 by 500 from the parent's top left corner, the same size as the cells of the
    // grid that ChapterListFixture sets up for the strip.
    return Node(name,
                {Image(), Component("Button"), Group(), Component("SubCellView"),
                 Clips({"CellSub_ani01", "CellSub_ani02", "CellSub_ani03"})},
                children, Rect({0, 1}, {0, 1}, {360, 500}));
}

// The button hangs on the bottom right corner, 200 by 120 with its centre 150 in and 100 up, so it
// covers 50 to 250 from the right edge and 40 to 160 from the bottom.
inline Json Board(const std::string& name) {
    return Node(name, {Group()},
                {Node("Text_mainTitle", {Text()}), Node("Text_mainTip", {Text()}),
                 Node("btn_combine", {Image(), Component("Button")}, {}, Rect({1, 0}, {1, 0}, {200, 120}, {-150, 100}))});
}

// The seals are named by entry position from 0, so with four seals the last is "Seals/3"; the
// map's own number counts from 1.
inline Json MapPicture(int number, int seals) {
    Json sealNodes = Json::array();
    for (int j = 0; j < seals; ++j) sealNodes.push_back(Node(std::to_string(j), {Image()}, {Node("explain", {Text()})}));
    Json outline = Node("outline", {Image(), Component("ImagePropetyMask")});
    return Node("Map" + std::to_string(number), {},
                {Node("Glow", {Image()}, {outline}), Node("MainView", {Image()}, {}, Rect({0.5, 0.5}, {0.5, 0.5}, {600, 600})),
                 Node("Seals", {}, sealNodes)});
}

// The expansion's cell shows one level inside the chapter cell itself, so title, stars, picture
// and both buttons are in a single tree.
inline Json ExpansionCell() {
    Json stars = Json::array();
    for (int k = 0; k < 3; ++k)
        stars.push_back(Node(std::to_string(k), {Clips({"CellSub_star_ani01"})},
                             {Node("Toggle", {Image(), Component("ImagePropetyDissolve")}), Node("ToggleFlag", {Image()})}));
    Json level = Node("Level", {},
                      {Node("Text_name", {Text()}), Node("Finish", {Image(), Component("ImagePropetyMask")}),
                       Node("FinishFlag", {Image()}), Node("Star", {}, stars),
                       Node("ItemBg", {}, {Node("Item", {Image()})}),
                       Node("btn_mainView", {Image(), Component("Button")}, {}, Rect({0.5, 0.5}, {0.5, 0.5}, {300, 300}))});
    // "Content" and "Lock" have a CanvasGroup each, so either can be faded or closed to presses
    // apart from the other.
    Json content = Node("Content", {Group()},
                        {Node("Text_title", {Text()}), Node("Text_dis", {Text()}),
                         Node("Big", {Image()}, {Node("RedCircle", {Image()}, {}, Rect({0.5, 0.5}, {0.5, 0.5}, {40, 40}))}),
                         level, Node("BkgTex", {Image(), Component("ImageUVOffset")}),
                         Node("btn_combine", {Image(), Component("Button")}, {}, Rect({1, 0}, {1, 0}, {200, 120}, {-150, 100}))});
    Json lock = Node("Lock", {Group()}, {Node("Text_title", {Text()}), Node("Circle", {Image()}), Node("Image", {Image()})});
    Json circles = Json::array();
    // Ten distinct points on a slanting line, from (0, 0) by steps of (10, -5) to (90, -45), so a
    // position taken from the wrong index shows.
    for (int i = 0; i < 10; ++i) circles.push_back({10.f * static_cast<float>(i), -5.f * static_cast<float>(i)});
    // The root has the same name as the main set's chapter cell; the two are kept apart only by
    // the bundle they are written to.
    return Node("CellView",
                {Component("DLCellView", {{"btn_combine", "Content/btn_combine:Button"},
                                          {"btn_mainView", "Content/Level/btn_mainView:Button"},
                                          {"circlePos", circles}}),
                 Clips({"CellSub_ani01", "Animation_CellView_Finish", "Animation_CellView_DLC"})},
                {content, lock});
}

}  // namespace chapter_templates

// The sprite names of the content sets' atlases for these tables: "TitleIcon" the chapter
// pictures n and n + "l" for 1 … chapters, "SubIcon" "s" + id, + "a", + "s" for every id.
struct ChapterAtlases {
    // Left at its defaults, this asks for no sprites at all, and then no atlas is written.
    int chapters = 0;
    std::vector<int> entries;
};

// The templates under `root`, the atlases (when asked) under `atlasRoot`: a content set's bundle
// takes the first listing of an asset among its roots, so the atlases' root may be laid over
// the shipped content while the templates' lies under it.
inline void WriteChapterTemplates(const std::filesystem::path& root, int maps = 4, const ChapterAtlases& atlases = {},
                                  const std::filesystem::path& atlasRoot = {}) {
    using namespace chapter_templates;
    // Kept apart because both may hold a "dlc0/runtime": the same bundle name then gets one
    // bundle.json under each root.
    std::map<std::string, Json> listings, atlasListings;
    auto bundle = [&](const std::string& name) -> Json& {
        Json& assets = listings[name];
        // A new bundle starts with one entry that covers the whole templates folder, so further
        // templates only need their file, not a listing of their own.
        if (assets.is_null()) assets = Json::array({{{"kind", "Template"}, {"folder", "templates"}, {"ext", ".json"}}});
        return assets;
    };
    auto write = [&](const std::string& name, const std::string& templateName, const Json& tree) {
        // Called only so that the bundle has its listing; the reference it returns is not needed.
        bundle(name);
        const std::filesystem::path folder = root / name / "templates";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / (templateName + ".json")) << engine::WriteJson(tree);
    };
    // An atlas of 2 × 2 pixel sprites side by side.
    auto atlas = [&](const std::string& name, const std::string& atlasName, const std::vector<std::string>& sprites) {
        // With no names the texture would be 0 wide, so neither a picture nor a listing is made.
        if (sprites.empty()) return;
        engine::Texture2D texture(static_cast<int>(2 * sprites.size()), 2);
        Json list = Json::array();
        // Sprite i starts at x = 2 * i: the third one covers x 4 and 5. For four chapters there
        // are 8 title sprites in a texture 16 wide.
        for (std::size_t i = 0; i < sprites.size(); ++i) list.push_back({{"name", sprites[i]}, {"rect", {2 * i, 0, 2, 2}}});
        const std::filesystem::path folder = atlasRoot / name / "atlases";
        std::filesystem::create_directories(folder);
        const std::vector<std::uint8_t> png = texture.EncodeToPNG();
        // Binary mode matters, as a text stream may alter line end bytes on some platforms and
        // spoil the PNG.
        std::ofstream(folder / (atlasName + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        // Atlases are listed one by one, since each entry carries its sprites' names and
        // rectangles. A second atlas of the same bundle is appended to the first one's list.
        Json& assets = atlasListings[name];
        if (assets.is_null()) assets = Json::array();
        assets.push_back({{"path", atlasName}, {"kind", "Atlas"}, {"file", "atlases/" + atlasName + ".png"},
                                {"sprites", list}});
    };
    // The plain name and the one with "L" get the same tree, apart from the root's name.
    for (const char* name : {"CellView", "CellViewL"}) write("dlc0/runtime", name, ChapterCell(name));
    for (const char* name : {"CellSub", "CellSubL"}) write("dlc0/runtime", name, LevelCell(name));
    for (const char* name : {"Template", "TemplateL"}) write("dlc0/runtime", name, Board(name));
    // Each map has four seals whatever its chapter holds. That is enough for the longest chapter
    // of ChapterListFixture's table, which has four entries.
    for (int n = 1; n <= maps; ++n) write("dlc0/runtime", "Map" + std::to_string(n), MapPicture(n, 4));
    write("dlc1/runtime", "CellView", ExpansionCell());
    std::vector<std::string> titles, levels;
    for (int n = 1; n <= atlases.chapters; ++n) {
        titles.push_back(std::to_string(n));
        titles.push_back(std::to_string(n) + "l");
    }
    // Every id gets its three forms, chapter-complete entries included: 101 gives "s101", "s101a"
    // and "s101s".
    for (int id : atlases.entries)
        for (const char* form : {"", "a", "s"}) levels.push_back("s" + std::to_string(id) + form);
    // An empty root would turn the atlas paths into ones relative to the working directory, so
    // without a root nothing is written, even when names were given.
    if (!atlasRoot.empty()) {
        atlas("dlc0/runtime", "TitleIcon", titles);
        atlas("dlc0/runtime", "SubIcon", levels);
    }
    // Written last, when each listing is complete. The folders exist by now, because a bundle only
    // enters a listing when a file of its own is written.
    for (const auto& [name, assets] : listings)
        std::ofstream(root / name / "bundle.json") << engine::WriteJson(Json{{"name", name}, {"assets", assets}});
    for (const auto& [name, assets] : atlasListings)
        std::ofstream(atlasRoot / name / "bundle.json") << engine::WriteJson(Json{{"name", name}, {"assets", assets}});
}

}  // namespace menu_test

// A template: the JSON object tree of a bundle's template file, read as the bundle reads it
// (ParseJsonText, Template::FromJson), checked as the content check does (CheckTemplate),
// instantiated into the active scene with the engine's types, cloned at run time
// (engine::Instantiate), run for a frame and destroyed. Asset references resolve against the
// packaged bundles.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/BundleManager.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/json/JsonText.h"
#include "FuzzApp.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::App& app = fuzz::App::Get();
    engine::AppContext& context = app.Restart({JOINERY_FUZZ_ASSETS_DIR});
    std::string why;
    std::optional<engine::Json> tree = engine::ParseJsonText(fuzz::Text(data, size), why);
    if (!tree) return 0;
    engine::CheckTemplate(*tree, &context.bundles());
    std::shared_ptr<engine::Template> made =
        engine::Template::FromJson(std::move(*tree), "fuzz/ui:Template", context.bundles().Lookup());
    if (!made) return 0;
    engine::Ref<engine::GameObject> root = made->Instantiate();
    fuzz::Check(static_cast<bool>(root), "a template made no object");
    engine::Ref<engine::GameObject> copy = engine::Instantiate(*root);
    context.Step(1.f / 60.f);
    engine::Destroy(root);
    engine::Destroy(copy);
    context.Step(1.f / 60.f);
    return 0;
}

/*
 * Builds a demo scene in code: a camera orbiting a block of wooden cubes, and a panel with a
 * button that plays a sound. BuildDemoScene hangs everything under one root, and RegisterDemoScene
 * ties it to a scene name. Textures, sprites and the clip are optional, so the scene is still
 * built when the bundles lack them. From then on DemoOrbit reads the input on each update, changes
 * its angles and distance, and lets Apply place the camera.
 */
#include "app/DemoScene.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/app/AppContext.h"
#include "engine/assets/Bundle.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Properties.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {

namespace {

constexpr std::string_view kRuntimeBundle = "share/runtime";
constexpr std::string_view kAudioBundle = "share/audio";
// The distance between cube centres. The outline is measured with it too, but the cube size is a
// constant of its own and has to be changed along with it.
constexpr float kCell = 1.f;
// A hair under the cell, so the seams between the cubes catch the light.
constexpr float kCubeSize = 0.98f;

// The asset, or null when the bundle does not list it as that kind (not generated yet), without
// the error line a plain load would log.
template <class T>
std::shared_ptr<T> OptionalAsset(engine::AppContext& context, std::string_view bundleName, std::string_view path) {
    // Asked before Load, so a bundle that does not exist is never requested.
    if (!context.bundles().Exists(bundleName)) return nullptr;
    auto bundle = context.bundles().Load(bundleName);
    if (!bundle || bundle->KindOf(path) != T::kAssetKind) return nullptr;
    return bundle->LoadAsset<T>(path);
}

std::shared_ptr<engine::Material> WoodMaterial(engine::AppContext& context) {
    auto material = std::make_shared<engine::Material>(std::string(engine::ShaderKindName(engine::ShaderKind::Wood)));
    material->SetName("Wood");
    auto base = OptionalAsset<engine::Texture2D>(context, kRuntimeBundle, "0_basecolor");
    auto normal = OptionalAsset<engine::Texture2D>(context, kRuntimeBundle, "0_normal");
    auto roughness = OptionalAsset<engine::Texture2D>(context, kRuntimeBundle, "0_roughness");
    // One missing map is enough for the warning; those that were found are still set below.
    if (!base || !normal || !roughness)
        engine::LogWarning(
            fmt::format("[BuildDemoScene] bundle \"{}\" has no wood textures (are the assets generated?); "
                        "the block is drawn untextured",
                        kRuntimeBundle));
    material->SetTexture(engine::ShaderProperty::kMainTex, base);
    material->SetTexture(engine::ShaderProperty::kBumpMap, normal);
    material->SetTexture(engine::ShaderProperty::kRoughnessMap, roughness);
    return material;
}

void BuildBlock(engine::AppContext& context, engine::Transform& parent) {
    auto block = engine::GameObject::Create("Block", &parent);
    block->SetLayer(engine::LayerFromName("Wood"));
    auto material = WoodMaterial(context);
    auto cube = engine::Mesh::CreateCube(kCubeSize);
    // Centred on the parent, so the orbit turns about the block's middle.
    const float half = 0.5f * static_cast<float>(kDemoBlockSide - 1) * kCell;
    // Subtracting half centres the grid: a side of 3 gives a half of 1, and the cube centres lie
    // at -1, 0 and 1 on each axis.
    for (int z = 0; z < kDemoBlockSide; ++z)
        for (int y = 0; y < kDemoBlockSide; ++y)
            for (int x = 0; x < kDemoBlockSide; ++x) {
                auto cell = engine::GameObject::Create("Cube", &block->transform());
                cell->SetLayer(block->layer());
                cell->transform().SetLocalPosition({static_cast<float>(x) * kCell - half,
                                                    static_cast<float>(y) * kCell - half,
                                                    static_cast<float>(z) * kCell - half});
                // The mesh and the material are created once and shared by all the cubes, so a
                // later change to the material shows on the whole block.
                cell->AddComponent<engine::MeshFilter>()->mesh = cube;
                cell->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
            }

    auto outline = block->AddComponent<engine::LineRenderer>();
    // The outermost centres lie at half, and half a cell more reaches the edge of the grid. For a
    // side of 3, lo is -1.5 and hi is 1.5, just outside the cube faces at 1.49.
    const float lo = -half - 0.5f * kCell, hi = half + 0.5f * kCell;
    std::vector<engine::Vector3> edges;
    // Each of the four pairs of a and b adds one edge along x, one along y and one along z. With
    // two points an edge, that makes 24 points for the 12 edges of the box.
    for (float a : {lo, hi})
        for (float b : {lo, hi})
            edges.insert(edges.end(), {{lo, a, b}, {hi, a, b}, {a, lo, b}, {a, hi, b}, {a, b, lo}, {a, b, hi}});
    outline->SetPoints(std::move(edges));
    outline->width = 2;
    outline->color = engine::Color(0.25f, 0.16f, 0.08f, 1.f);
    // The points are measured from the block's own centre, so the outline is tied to the block's
    // transform.
    outline->drawTransform = engine::Ref<engine::Transform>(block->transform());
}

// Both anchors are the same point, so size is the rectangle's full size, whatever the parent
// measures. With the pivot in the middle, position is the offset from that anchor point to the
// rectangle's centre.
engine::ui::RectTransform& Place(engine::GameObject& go, engine::Vector2 anchor, engine::Vector2 size,
                                 engine::Vector2 position) {
    go.SetLayer(engine::LayerFromName("UI"));
    auto& rect = engine::ui::EnsureRectTransform(go);
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
}

engine::Ref<engine::ui::Text> AddLabel(engine::Transform& parent, std::string name, std::string_view text, int fontSize,
                                       engine::Vector2 size, engine::Vector2 position, engine::Color color) {
    auto go = engine::GameObject::Create(std::move(name), &parent);
    Place(*go, {0.5f, 0.5f}, size, position);
    auto label = go->AddComponent<engine::ui::Text>();
    label->text = std::string(text);
    label->fontSize = fontSize;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->color = color;
    // Labels take no part in raycasts, so a press on the button's text reaches the button's face
    // behind it.
    label->raycastTarget = false;
    return label;
}

void BuildUi(engine::AppContext& context, engine::Transform& parent) {
    auto canvasObject = engine::GameObject::Create("Canvas", &parent);
    canvasObject->SetLayer(engine::LayerFromName("UI"));
    canvasObject->AddComponent<engine::ui::Canvas>();
    canvasObject->AddComponent<engine::ui::CanvasScaler>();  // the 1080 × 1920 reference, matched by width
    // The orbit depends on this object as well as the button: DemoOrbit asks the current event
    // system whether a press landed on the UI.
    engine::GameObject::Create("EventSystem", &parent)->AddComponent<engine::ui::EventSystem>();

    auto panelSprite = OptionalAsset<engine::Sprite>(context, kRuntimeBundle, "ui/panel_rounded");
    auto buttonSprite = OptionalAsset<engine::Sprite>(context, kRuntimeBundle, "ui/btn_normal");

    auto panel = engine::GameObject::Create("Panel", &canvasObject->transform());
    // Hung from the top centre of the canvas. The panel's centre is 280 below the edge and half
    // its height is 230, which leaves 50 units free above it.
    Place(*panel, {0.5f, 1.f}, {900, 460}, {0, -280});
    auto background = panel->AddComponent<engine::ui::Image>();
    background->sprite = panelSprite;
    background->type = engine::ui::Image::Type::Sliced;
    // With a sprite this colour is a light tint over it; without one it is the panel's whole look,
    // a dark brown. The ink below switches with it, dark on the light panel and white on the dark
    // one, so the text stays readable.
    background->color =
        panelSprite ? engine::Color(0.96f, 0.9f, 0.78f, 0.92f) : engine::Color(0.2f, 0.14f, 0.09f, 0.8f);

    const engine::Color ink = panelSprite ? engine::Color(0.24f, 0.15f, 0.08f, 1.f) : engine::Color::White();
    // The rows are placed from the panel's centre, which has 230 units above and below it. The
    // title covers 205 to 95, the subtitle 95 to -5 and the button -55 to -185, so a taller row
    // needs the others moved.
    AddLabel(panel->transform(), "Title", kDemoTitle, 64, {840, 110}, {0, 150}, ink);
    AddLabel(panel->transform(), "Subtitle", kDemoSubtitle, 56, {840, 100}, {0, 45}, ink);

    auto buttonObject = engine::GameObject::Create("PlayButton", &panel->transform());
    Place(*buttonObject, {0.5f, 0.5f}, {460, 130}, {0, -120});
    auto face = buttonObject->AddComponent<engine::ui::Image>();
    face->sprite = buttonSprite;
    face->type = engine::ui::Image::Type::Sliced;
    // White leaves the sprite's own colours as they are; without a sprite the brown gives the
    // button a visible face.
    face->color = buttonSprite ? engine::Color::White() : engine::Color(0.55f, 0.36f, 0.2f, 1.f);
    auto button = buttonObject->AddComponent<engine::ui::Button>();
    AddLabel(buttonObject->transform(), "Text", "Play sound", 48, {440, 110}, {0, 0}, engine::Color::White());

    auto source = buttonObject->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    auto clip = OptionalAsset<engine::AudioClip>(context, kAudioBundle, kDemoSoundId);
    if (!clip)
        engine::LogWarning(fmt::format("[BuildDemoScene] bundle \"{}\" has no clip \"{}\"; the button stays silent",
                                       kAudioBundle, kDemoSoundId));
    source->SetClip(std::move(clip));
    // The listener keeps a reference that it tests on each click, so a click after the source is
    // destroyed does nothing.
    engine::Ref<engine::AudioSource> play = source;
    button->onClick.AddListener(*buttonObject, [play] {
        if (play) play->Play();
    });
}

}  // namespace

void DemoOrbit::Apply() {
    // The clamped values are written back to the fields, so a drag past a limit is not stored up.
    // With a maxPitch of 80, a pitch of 95 becomes 80 and the first movement back shows at once.
    // Yaw has no limit and can turn full circles.
    pitch = std::clamp(pitch, minPitch, maxPitch);
    distance = std::clamp(distance, minDistance, maxDistance);
    const engine::Quaternion rotation = engine::math::Euler({pitch, yaw, 0.f});
    // Stepping back from the target along the camera's own forward direction keeps the target in
    // the middle of the view at any angle and distance.
    transform().SetPosition(target - engine::math::Rotate(rotation, engine::math::Forward()) * distance);
    transform().SetRotation(rotation);
}

void DemoOrbit::Update() {
    using engine::Input;
    if (Input::GetKeyDown(engine::KeyCode::Escape)) engine::Application::Quit();

    // A press on the panel belongs to the UI (its button), not to the orbit.
    if (Input::GetMouseButtonDown(0)) {
        // Decided once, on the press frame: a press that began on the UI does not turn the camera
        // even if the pointer then leaves the panel. Without an event system every press starts a
        // drag.
        auto* events = engine::ui::EventSystem::current();
        dragging_ = !(events && events->IsPointerOverGameObject());
    } else if (!Input::GetMouseButton(0)) {
        dragging_ = false;
    } else if (dragging_) {
        // Not on the press frame: the pointer's jump to where it was pressed is no drag.
        yaw += Input::GetAxis("Mouse X") * degreesPerAxisUnit;
        pitch -= Input::GetAxis("Mouse Y") * degreesPerAxisUnit;
    }
    // Not tied to dragging_, so the wheel zooms without a press and over the panel too. Apply then
    // brings the distance back into its range.
    distance -= Input::GetAxis("Mouse ScrollWheel") * distancePerAxisUnit;
    // Runs on every update, even without input, so fields changed from elsewhere take effect here.
    Apply();
}

// Lists the orbit's settings by name. dragging_ is left out, as it only has meaning while the
// mouse button is held.
void DemoOrbit::Describe(engine::Properties<DemoOrbit>& p) {
    p.Vec3("target", &DemoOrbit::target)
        .Float("yaw", &DemoOrbit::yaw)
        .Float("pitch", &DemoOrbit::pitch)
        .Float("distance", &DemoOrbit::distance)
        .Float("minPitch", &DemoOrbit::minPitch)
        .Float("maxPitch", &DemoOrbit::maxPitch)
        .Float("minDistance", &DemoOrbit::minDistance)
        .Float("maxDistance", &DemoOrbit::maxDistance)
        .Float("degreesPerAxisUnit", &DemoOrbit::degreesPerAxisUnit)
        .Float("distancePerAxisUnit", &DemoOrbit::distancePerAxisUnit);
}

void RegisterDemoTypes(engine::Registry& registry) { registry.RegisterComponent<DemoOrbit>(); }

engine::Ref<engine::GameObject> BuildDemoScene(engine::AppContext& context) {
    auto root = engine::GameObject::Create("Demo");

    engine::RenderSettings::SetAmbientLight(engine::Color(0.36f, 0.34f, 0.32f, 1.f));
    auto sun = engine::GameObject::Create("Sun", &root->transform());
    sun->transform().SetRotation(engine::math::Euler({50.f, -30.f, 0.f}));
    auto light = sun->AddComponent<engine::Light>();
    light->color = engine::Color(1.f, 0.96f, 0.88f, 1.f);
    light->intensity = 1.1f;

    auto cameraObject = engine::GameObject::Create("Camera", &root->transform());
    cameraObject->SetTag(std::string(engine::Camera::kMainCameraTag));
    auto camera = cameraObject->AddComponent<engine::Camera>();
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = engine::Color(0.16f, 0.18f, 0.22f, 1.f);
    // Leaves out the layer that BuildUi and Place give to the canvas and its elements, so this
    // camera does not draw them among the 3D objects.
    camera->cullingMask = ~engine::LayerMask(engine::LayerFromName("UI"));
    cameraObject->AddComponent<engine::AudioListener>();
    // Applied at once, so the camera already stands on its orbit before the first Update.
    cameraObject->AddComponent<DemoOrbit>()->Apply();

    BuildBlock(context, root->transform());
    BuildUi(context, root->transform());
    return root;
}

void RegisterDemoScene(engine::AppContext& context) {
    engine::AppContext* owner = &context;
    // The callback keeps a pointer to the context, which therefore has to outlive the registered
    // scene. The returned root is not needed here.
    context.scenes().RegisterScene(std::string(kDemoSceneName), [owner](engine::SceneId) { BuildDemoScene(*owner); });
}

}  // namespace game

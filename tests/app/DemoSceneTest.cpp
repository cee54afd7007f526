// The rendering demo headless: the scene the game's --demo path loads, driven through the real
// input path (scripted mouse, wheel and keys read at the start of every frame), with the null
// audio backend keeping the clock of the button's sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/DemoScene.h"
#include "engine/app/AppContext.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "support/AppFixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Where the pointer rests between gestures: off the panel, and away from where drags begin, so
// a drag's press makes the pointer jump (which must not count as dragging).
constexpr Vector2 kRest{100, 100};
constexpr Vector2 kDragStart{540, 800};

class DemoSceneTest : public testing_support::AppFixture {
protected:
    static testing_support::AppSetup Settings() {
        testing_support::AppSetup setup;
        setup.scriptedInput = true;
        setup.screenSize = {{1080, 1920}};
        setup.deferContext = true;  // a quit asked for by an earlier test is cleared first
        setup.folderPrefix = "joinery-demo";
        return setup;
    }
    DemoSceneTest() : AppFixture(Settings()) {
        engine::Application::ClearQuitRequest();
        MakeContext();
        // The game's own path: the scene registered by name and loaded.
        game::RegisterDemoScene(*context);
        EXPECT_TRUE(context->scenes().LoadScene(game::kDemoSceneName));
        auto roots = context->scenes().GetRootObjects(game::kDemoSceneName);
        if (roots.size() == 1) root = roots.front();
        input.MouseMove(kRest);
        Step(2);
        camera = Find<engine::Camera>("Camera");
        orbit = Find<game::DemoOrbit>("Camera");
    }
    ~DemoSceneTest() override {
        context.reset();
        engine::RenderSettings::Reset();
    }

    // Runs frames until the scripted gestures are handed over, then one more for their last events.
    void Play() {
        while (input.pendingFrames() > 0) Step();
        Step();
    }

    engine::Ref<engine::GameObject> Child(std::string_view path) const {
        if (!root) return {};
        engine::Transform* t = root->transform().Find(path);
        return t ? engine::Ref<engine::GameObject>(&t->gameObject()) : engine::Ref<engine::GameObject>();
    }
    template <class T>
    engine::Ref<T> Find(std::string_view path) const {
        auto go = Child(path);
        return go ? go->GetComponent<T>() : engine::Ref<T>();
    }
    Vector2 CentreOf(std::string_view path) const {
        auto go = Child(path);
        auto* rect = go ? engine::ui::AsRectTransform(&go->transform()) : nullptr;
        EXPECT_NE(rect, nullptr) << path << " is not laid out as UI";
        return rect ? rect->screenRect().center() : Vector2{0, 0};
    }

    Vector3 CameraPosition() const { return camera->transform().position(); }
    float CameraDistance() const { return glm::length(CameraPosition() - orbit->target); }
    // 1 when the camera looks straight at the orbit's target.
    float Facing() const {
        return glm::dot(camera->transform().forward(), glm::normalize(orbit->target - CameraPosition()));
    }

    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::Camera> camera;
    engine::Ref<game::DemoOrbit> orbit;
};

TEST_F(DemoSceneTest, BuildsTheLitWoodBlockAroundTheOrbitTarget) {
    ASSERT_TRUE(root);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(orbit);
    EXPECT_EQ(engine::Camera::main(), camera);
    EXPECT_TRUE(Find<engine::Light>("Sun"));

    auto block = Child("Block");
    ASSERT_TRUE(block);
    ASSERT_EQ(block->transform().childCount(), game::kDemoBlockSide * game::kDemoBlockSide * game::kDemoBlockSide);
    EXPECT_EQ(block->transform().childCount(), 729);
    Vector3 sum{0, 0, 0}, lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    std::shared_ptr<engine::Material> material;
    for (int i = 0; i < block->transform().childCount(); ++i) {
        engine::Transform* cube = block->transform().GetChild(i);
        auto renderer = cube->gameObject().GetComponent<engine::MeshRenderer>();
        ASSERT_TRUE(renderer) << "cube " << i;
        if (!material) material = renderer->sharedMaterial();
        EXPECT_EQ(renderer->sharedMaterial(), material) << "every cube shares the one wood material";
        const Vector3 p = cube->position();
        sum += p;
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // One cube per unit cell, and the camera turns about the middle of them.
    EXPECT_NEAR(hi.x - lo.x, 8.f, 1e-4f);
    EXPECT_NEAR(hi.y - lo.y, 8.f, 1e-4f);
    EXPECT_NEAR(hi.z - lo.z, 8.f, 1e-4f);
    const Vector3 centre = sum / 729.f;
    EXPECT_NEAR(glm::length(centre - orbit->target), 0.f, 1e-4f);

    ASSERT_TRUE(material);
    EXPECT_EQ(material->shaderKind(), engine::ShaderKind::Wood);
    for (auto property :
         {engine::ShaderProperty::kMainTex, engine::ShaderProperty::kBumpMap, engine::ShaderProperty::kRoughnessMap}) {
        SCOPED_TRACE(std::string(property));
        EXPECT_TRUE(material->GetTexture(property)) << "the generated wood textures are missing";
    }
    // The camera starts in place, looking at the block.
    EXPECT_NEAR(CameraDistance(), orbit->distance, 1e-3f);
    EXPECT_NEAR(Facing(), 1.f, 1e-4f);
}

TEST_F(DemoSceneTest, PanelShowsBothTextsAndALabelledButtonOnACanvas) {
    auto canvas = Find<engine::ui::Canvas>("Canvas");
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->isRootCanvas());
    EXPECT_TRUE(engine::ui::EventSystem::current());

    auto title = Find<engine::ui::Text>("Canvas/Panel/Title");
    auto subtitle = Find<engine::ui::Text>("Canvas/Panel/Subtitle");
    auto label = Find<engine::ui::Text>("Canvas/Panel/PlayButton/Text");
    ASSERT_TRUE(title);
    ASSERT_TRUE(subtitle);
    ASSERT_TRUE(label);
    EXPECT_EQ(title->text, "Joinery demo");
    EXPECT_EQ(subtitle->text, "榫卯演示");
    EXPECT_FALSE(label->text.empty());
    EXPECT_TRUE(Find<engine::ui::Button>("Canvas/Panel/PlayButton"));
    for (auto* text : {title.get(), subtitle.get(), label.get()}) {
        SCOPED_TRACE(text->gameObject().name());
        EXPECT_EQ(engine::ui::CanvasOf(text->gameObject()), canvas.get());
        // One whole line each: a rectangle too small for the font's line draws nothing at all.
        EXPECT_EQ(text->GetLineCount(), 1) << "wrapped";
        EXPECT_EQ(text->layout().visibleLineCount, 1) << "cut off by its rectangle";
    }
    // On screen, clear of the middle where drags begin.
    const engine::Rect panel = engine::ui::AsRectTransform(&Child("Canvas/Panel")->transform())->screenRect();
    EXPECT_GE(panel.xMin(), 0.f);
    EXPECT_LE(panel.xMax(), 1080.f);
    EXPECT_LE(panel.yMax(), 1920.f);
    EXPECT_FALSE(panel.Contains(kDragStart));
}

TEST_F(DemoSceneTest, DragTurnsTheCameraAroundTheBlockAtTheSameDistance) {
    ASSERT_TRUE(orbit);
    const float yaw = orbit->yaw, pitch = orbit->pitch, distance = orbit->distance;
    const Vector3 before = CameraPosition();
    // 300 pixels right and 100 down: 30 and -10 axis units.
    input.Drag(kDragStart, kDragStart + Vector2(300, -100), 6);
    Play();
    EXPECT_NEAR(orbit->yaw - yaw, 30.f * orbit->degreesPerAxisUnit, 1e-3f) << "the jump to the press counted as a drag";
    EXPECT_NEAR(orbit->pitch - pitch, 10.f * orbit->degreesPerAxisUnit, 1e-3f);
    EXPECT_GT(glm::length(CameraPosition() - before), 1.f);
    EXPECT_FLOAT_EQ(orbit->distance, distance);
    EXPECT_NEAR(CameraDistance(), distance, 1e-3f);
    EXPECT_NEAR(Facing(), 1.f, 1e-4f);

    // Moving without a button held turns nothing.
    const Vector3 after = CameraPosition();
    input.MouseMove(kRest);
    Play();
    EXPECT_NEAR(glm::length(CameraPosition() - after), 0.f, 1e-5f);
}

TEST_F(DemoSceneTest, PitchStopsAtItsLimitsWhateverTheDrag) {
    struct Case {
        const char* name;
        float dy;  // pixels, up positive
        bool topLimit;
    };
    for (const Case& c : {Case{"far down", -3000.f, true}, Case{"far up", 3000.f, false}}) {
        SCOPED_TRACE(c.name);
        input.Drag(kDragStart, kDragStart + Vector2(0, c.dy), 4);
        Play();
        EXPECT_FLOAT_EQ(orbit->pitch, c.topLimit ? orbit->maxPitch : orbit->minPitch);
        EXPECT_NEAR(CameraDistance(), orbit->distance, 1e-3f);
        EXPECT_NEAR(Facing(), 1.f, 1e-4f);
        // Back the other way starts from the limit, not from where the drag would have taken it.
        input.Drag(kDragStart, kDragStart + Vector2(0, c.dy > 0 ? -100.f : 100.f), 2);
        Play();
        EXPECT_NEAR(orbit->pitch, (c.topLimit ? orbit->maxPitch - 30.f : orbit->minPitch + 30.f), 1e-3f);
    }
}

TEST_F(DemoSceneTest, DragBegunOnThePanelLeavesTheCamera) {
    const Vector3 before = CameraPosition();
    const Vector2 onPanel = CentreOf("Canvas/Panel/Title");
    input.Drag(onPanel, onPanel + Vector2(300, -600), 6);
    Play();
    EXPECT_NEAR(glm::length(CameraPosition() - before), 0.f, 1e-5f);
}

TEST_F(DemoSceneTest, WheelZoomsWithinTheDistanceLimits) {
    enum class Limit { None, Near, Far };
    struct Case {
        const char* name;
        float steps;     // positive: away from the user, nearer
        float expected;  // with Limit::None
        Limit limit;
    };
    const float start = orbit->distance;
    const float perStep = engine::Input::kAxisScale * orbit->distancePerAxisUnit;
    for (const Case& c :
         {Case{"one step in", 1, start - perStep, Limit::None}, Case{"one step back out", -1, start, Limit::None},
          Case{"far in", 100, 0, Limit::Near}, Case{"far out", -200, 0, Limit::Far}}) {
        SCOPED_TRACE(c.name);
        input.Wheel(c.steps);
        Play();
        const float expected = c.limit == Limit::Near  ? orbit->minDistance
                               : c.limit == Limit::Far ? orbit->maxDistance
                                                       : c.expected;
        EXPECT_NEAR(orbit->distance, expected, 1e-3f);
        EXPECT_NEAR(CameraDistance(), expected, 1e-3f);
        EXPECT_NEAR(Facing(), 1.f, 1e-4f);
    }
}

TEST_F(DemoSceneTest, ButtonClickPlaysTheSoundAndDoesNotTurnTheCamera) {
    auto button = Find<engine::ui::Button>("Canvas/Panel/PlayButton");
    auto source = Find<engine::AudioSource>("Canvas/Panel/PlayButton");
    ASSERT_TRUE(button);
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->clip()) << "the generated clip " << game::kDemoSoundId << " is missing";
    EXPECT_EQ(source->clip()->name(), game::kDemoSoundId);
    EXPECT_FALSE(source->isPlaying());
    // The click sound is shorter than two frames, so whether it plays is read as the click lands
    // (this listener comes after the demo's own).
    int clicks = 0;
    bool playingAtClick = false;
    button->onClick.AddListener(*source, [&] {
        ++clicks;
        playingAtClick = source->isPlaying();
    });
    auto& backend = dynamic_cast<engine::NullAudioBackend&>(context->audio());
    backend.ClearRecords();
    auto plays = [&] {
        int n = 0;
        for (const auto& r : backend.records())
            if (r.event == engine::NullAudioBackend::Event::Play && r.clip == game::kDemoSoundId) ++n;
        return n;
    };

    const Vector3 before = CameraPosition();
    input.Click(CentreOf("Canvas/Panel/PlayButton"));
    Play();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(playingAtClick);
    EXPECT_EQ(plays(), 1);
    EXPECT_NEAR(glm::length(CameraPosition() - before), 0.f, 1e-5f);

    // A press on the button that is dragged off is no click.
    const Vector2 centre = CentreOf("Canvas/Panel/PlayButton");
    input.Drag(centre, centre + Vector2(0, -500), 4);
    Play();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(plays(), 1);
}

TEST_F(DemoSceneTest, EscapeAsksToQuit) {
    Step(3);
    EXPECT_FALSE(engine::Application::quitRequested());
    input.PressKey(engine::KeyCode::Escape);
    Play();
    EXPECT_TRUE(engine::Application::quitRequested());
}

}  // namespace

#pragma once
// The rendering demo (`joinery --demo`): a lit block of 9 × 9 × 9 wooden cubes with its outline,
// a camera that orbits it with the mouse and zooms with the wheel, and a small UI panel whose
// button plays a sound. The same scene serves the window, the headless test and the frame-time
// benchmark, so what is measured is what is shown.
//
// Objects, by path from the root "Demo": "Sun" (the directional light), "Camera" (Camera,
// DemoOrbit, AudioListener), "Block" (its cubes "Cube" and the outline), "EventSystem", and
// "Canvas/Panel" with "Title", "Subtitle" and "PlayButton" (its label "Text", the clip on an
// AudioSource of the button).
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
class AppContext;
class Registry;
template <class T>
class Properties;
}  // namespace engine

namespace game {

inline constexpr std::string_view kDemoSceneName = "DemoScene";
inline constexpr int kDemoBlockSide = 9;
inline constexpr std::string_view kDemoTitle = "Joinery demo";
inline constexpr std::string_view kDemoSubtitle = "榫卯演示";
inline constexpr std::string_view kDemoSoundId = "a01";

// The demo's controls on its camera: dragging with the left button (begun off the UI) turns the
// camera around `target`, the wheel moves it nearer or farther, Escape asks the program to quit.
// The camera is placed from yaw, pitch and distance every frame, so a drag never changes the
// distance and the limits hold whatever the input.
class DemoOrbit : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "DemoOrbit";

    engine::Vector3 target{0, 0, 0};
    float yaw = 35.f;    // degrees about the world's up axis
    float pitch = 28.f;  // degrees; positive looks down on the block
    float distance = 28.f;
    float minPitch = -80.f;
    float maxPitch = 80.f;
    float minDistance = 12.f;
    float maxDistance = 60.f;
    float degreesPerAxisUnit = 3.f;    // turn per unit of the "Mouse X" / "Mouse Y" axes
    float distancePerAxisUnit = 20.f;  // zoom per unit of "Mouse ScrollWheel"

    // Clamps the fields and puts the camera where they say.
    void Apply();

    static void Describe(engine::Properties<DemoOrbit>& p);

protected:
    void Start() override { Apply(); }
    void Update() override;

private:
    bool dragging_ = false;  // the left button went down off the UI and is still held
};

void RegisterDemoTypes(engine::Registry& registry);

// Builds the demo into the world's active scene and returns its root. Textures come from the
// generated bundle "share/runtime", the sound from "share/audio"; without them (assets not
// generated) the block is drawn untextured and the button stays silent, with one warning each.
engine::Ref<engine::GameObject> BuildDemoScene(engine::AppContext& context);

// Registers kDemoSceneName as a scene built by BuildDemoScene.
void RegisterDemoScene(engine::AppContext& context);

}  // namespace game

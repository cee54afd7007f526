#pragma once
// A chapter's furniture piece, the collectible: `Collect` on the root of its template and `Tenon`
// on each joint model. The chapter-complete display and the showroom drive a piece only through
// these operations; a template that lacks a part (no animator, no clip player, no extra effect,
// no movable part) is still a piece, and an operation on the missing part does nothing (the tween
// operations then hand back an empty tween).
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Properties.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {
class MeshRenderer;
}  // namespace engine

namespace game {

class Collect : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "Collect";
    // The colour whose alpha the extra effect fades.
    static constexpr std::string_view kTintColor = "_TintColor";

    int id = 0;
    bool initRot = false;
    std::string loopsound;
    float mcPosY = 1.2f;
    engine::Ref<engine::Transform> moveTran;
    engine::Ref<engine::GameObject> objCamera;
    engine::Ref<engine::Animator> mainAnim;
    engine::Ref<engine::ClipPlayer> extraAnim;
    engine::Vector3 initialPos{0, 0, 0};
    engine::Vector3 initialAngle{0, 0, 0};
    engine::Ref<engine::Transform> extraEffect;
    std::vector<engine::Ref<engine::GameObject>> tenonEffects;
    std::vector<engine::Ref<engine::GameObject>> needHideObjs;
    std::map<std::string, engine::Vector3> posList;
    std::map<std::string, engine::Quaternion> rotList;
    float alpha = 0;

    static void Describe(engine::Properties<Collect>& p);

    // Piece 3 of the main set is built of loose bodies: it keeps its hidden objects active and
    // remembers where each body sits.
    bool IsLoosePiece() const;

    void PlayAnimator(std::string_view state, float speed, float normalizedTime);
    float GetAnimatorSec(std::string_view clip);
    void PlayAnimation(std::string_view clip, bool forward, float normalizedTime);
    void DoSomeHide(bool hide);
    void ShowTenonEffect(bool show);
    void ShowExtraEffect(bool show);
    engine::Tween DoMove(const engine::Vector3& target, float seconds, engine::Ease ease);
    engine::Tween DOMoveX(float x, float seconds, engine::Ease ease);
    engine::Tween DOMoveY(float y, float seconds, engine::Ease ease);
    engine::Tween DOMoveZ(float z, float seconds, engine::Ease ease);
    void RotateMT(const engine::Vector3& euler, engine::Space space);
    engine::Tween DORotateMT(const engine::Vector3& euler, float seconds, engine::Ease ease);
    void ResetPos(float seconds);

    // "model" under the movable part, or null.
    engine::Transform* Model() const;
    // The renderer of the extra effect's child i ("effect_" + i), or null.
    engine::MeshRenderer* EffectRenderer(int i) const;

protected:
    void Awake() override;
};

class Tenon : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "Tenon";

    int id = 0;
    engine::Ref<engine::Animator> mainAnim;
    engine::Vector3 initialPos{0, 0, 0};

    static void Describe(engine::Properties<Tenon>& p);

    void PlayAnimator(std::string_view state, float speed, float normalizedTime);
    float GetCurAnimatorSec();
    engine::Tween DoMove(const engine::Vector3& target, float seconds, engine::Ease ease);
    engine::Tween DOMoveX(float x, float seconds, engine::Ease ease);
    engine::Tween DOMoveY(float y, float seconds, engine::Ease ease);
    engine::Tween DOMoveZ(float z, float seconds, engine::Ease ease);
    void Rotate(const engine::Vector3& euler, engine::Space space);
    engine::Tween DORotate(const engine::Vector3& euler, float seconds, engine::Ease ease);

protected:
    void Awake() override;
};

}  // namespace game

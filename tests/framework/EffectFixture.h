#pragma once
// An app context with one active scene (ManagerFixture) plus what the effect components touch:
// a render pipeline over the null backend, made current, and the screen sizes put back after
// each test.
#include <memory>
#include <string>

#include "ManagerFixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace effect_test {

class EffectFixture : public manager_test::ManagerFixture {
protected:
    EffectFixture() : screen_(engine::Camera::screenSize()), pipeline(backend) {
        engine::RenderPipeline::SetCurrent(&pipeline);
    }
    ~EffectFixture() override {
        engine::RenderPipeline::SetCurrent(nullptr);
        engine::RenderTexture::ReleaseAllTemporaries();
        engine::Camera::SetScreenSize(screen_.x, screen_.y);
        engine::ui::Screen::Reset();
    }

    // An object made inactive, so that components can be set up before their Awake.
    static engine::Ref<engine::GameObject> Inactive(std::string name, engine::Transform* parent = nullptr) {
        auto go = engine::GameObject::Create(std::move(name), parent);
        go->SetActive(false);
        return go;
    }
    static engine::ui::RectTransform& Rect(engine::GameObject& go, engine::Vector2 size,
                                           engine::Vector2 anchored = {0, 0}) {
        auto& rect = engine::ui::EnsureRectTransform(go);
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(anchored);
        return rect;
    }

    engine::Vector2Int screen_;
    engine::NullRenderBackend backend;
    engine::RenderPipeline pipeline;
};

}  // namespace effect_test

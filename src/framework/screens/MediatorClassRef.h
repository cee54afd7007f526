#pragma once
// Carried by every screen's root object: names the screen's mediator class (and optionally the
// mediator's name) in the screen template. The mediator is made by class name when the screen
// starts and removed when the screen is destroyed.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/mvc/Mediator.h"
#include "framework/screens/IMediatorClassRef.h"

namespace game {

class MediatorClassRef : public engine::Component, public IMediatorClassRef {
public:
    static constexpr std::string_view kTypeName = "MediatorClassRef";

    // Empty: a GUID is made when the mediator is first connected.
    std::string mediatorName;
    // Empty: the screen has no mediator.
    std::string mediatorClassRef;

    static void Describe(engine::Properties<MediatorClassRef>& p) {
        p.String("mediatorName", &MediatorClassRef::mediatorName)
            .String("mediatorClassRef", &MediatorClassRef::mediatorClassRef);
    }

    void Connect() override;
    void Connect(std::string className) override;
    void Connect(std::string className, std::string name) override;
    void Disconnect() override;
    std::string GetName() override;
    std::string GetClassRef() const override { return mediatorClassRef; }
    engine::Ref<engine::GameObject> GetView() const override { return engine::Ref<engine::GameObject>(gameObject()); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    // The mediator this screen's own Connect registered, so that a screen that lost the race for
    // a shared name does not remove the other screen's mediator when it goes.
    std::weak_ptr<engine::mvc::Mediator> connected_;
};

}  // namespace game

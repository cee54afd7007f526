// The shared delivery group run against the facade's mediators (the owner-tied events and the
// game's event manager run it in the core and framework tests).
#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "DeliveryHarness.h"
#include "engine/mvc/Facade.h"

namespace {

class LambdaMediator : public engine::mvc::Mediator {
public:
    LambdaMediator(std::string name, std::string interest, std::function<void()> fn)
        : Mediator(std::move(name), {}), interest_(std::move(interest)), fn_(std::move(fn)) {}
    std::vector<std::string> ListNotificationInterests() const override { return {interest_}; }
    void HandleNotification(const engine::mvc::Notification&) override { fn_(); }

private:
    std::string interest_;
    std::function<void()> fn_;
};

// Each subscription is a mediator of its own name.
struct FacadeAdapter {
    using Handle = std::string;
    static constexpr bool kReentrant = true;
    Handle Subscribe(const std::string& name, std::function<void()> fn) {
        std::string mediatorName = fmt::format("mediator{}", next++);
        facade.RegisterMediator(std::make_shared<LambdaMediator>(mediatorName, name, std::move(fn)));
        return mediatorName;
    }
    void Unsubscribe(const Handle& handle) { facade.RemoveMediator(handle); }
    void Send(const std::string& name) { facade.SendNotification(name); }

    engine::mvc::Facade facade;
    int next = 1;
};

}  // namespace

namespace delivery_test {
INSTANTIATE_TYPED_TEST_SUITE_P(Mvc, DeliveryTest, ::testing::Types<FacadeAdapter>);
}  // namespace delivery_test

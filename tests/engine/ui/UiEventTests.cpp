// Widget events as a registry of owned callbacks: changes during delivery, dead owners, copies.
#include "UiFixture.h"
#include "engine/ui/UiEvent.h"

namespace ui_test {
namespace {

using engine::ui::UiEvent;

// Listeners write to a shared log, which the tests read back through Take after a delivery, so
// both the order and the absence of calls can be checked.
class UiEventTest : public UiFixture {
protected:
    // Joins the log and clears it, so each check sees only the calls made since the last one; an
    // empty log gives an empty string.
    std::string Take() {
        std::string out;
        for (auto& c : calls) out += (out.empty() ? "" : " ") + c;
        calls.clear();
        return out;
    }
    // The name is copied into the callback, which outlives this call; Note("a") logs "a1" for
    // Invoke(1).
    UiEvent<int>::Function Note(std::string name) {
        return [this, name](int v) { calls.push_back(name + std::to_string(v)); };
    }
    Ref<engine::GameObject> owner = engine::GameObject::Create("Owner");
    UiEvent<int> event;
    std::vector<std::string> calls;
};

TEST_F(UiEventTest, ListenersRemovingThemselvesOrOthersDuringDelivery) {
    UiEvent<int>::ListenerId self = 0, later = 0;
    event.AddListener(*owner, Note("a"));
    // Captures by reference because neither id is known yet; both are filled in before the first
    // delivery.
    self = event.AddListener(*owner, [&](int v) {
        calls.push_back("self" + std::to_string(v));
        event.RemoveListener(self);
        event.RemoveListener(later);
    });
    later = event.AddListener(*owner, Note("later"));
    event.AddListener(*owner, Note("z"));
    event.Invoke(1);
    EXPECT_EQ(Take(), "a1 self1 z1");  // the removed one is skipped at once
    event.Invoke(2);
    EXPECT_EQ(Take(), "a2 z2");
    EXPECT_FALSE(event.RemoveListener(self));
}

TEST_F(UiEventTest, AListenerAddedDuringDeliveryHearsTheNextOne) {
    event.AddListener(*owner, [&](int v) {
        calls.push_back("adder" + std::to_string(v));
        // Adds on the first delivery only, or the second would add one more.
        if (v == 1) event.AddListener(*owner, Note("new"));
    });
    event.Invoke(1);
    EXPECT_EQ(Take(), "adder1");
    event.Invoke(2);
    EXPECT_EQ(Take(), "adder2 new2");
}

TEST_F(UiEventTest, RemoveAllDuringDeliveryStopsTheRest) {
    event.AddListener(*owner, [&](int) {
        calls.push_back("first");
        event.RemoveAllListeners();
    });
    event.AddListener(*owner, Note("second"));
    event.Invoke(1);
    EXPECT_EQ(Take(), "first");
    EXPECT_EQ(event.listenerCount(), 0);
}

TEST_F(UiEventTest, ListenersOfDeadOwnersAreDroppedUncalled) {
    auto other = engine::GameObject::Create("Other");
    event.AddListener(*owner, [&](int v) {
        calls.push_back("killer" + std::to_string(v));
        engine::Destroy(other);
    });
    event.AddListener(*other, Note("victim"));
    EXPECT_EQ(event.listenerCount(), 2);
    event.Invoke(1);
    EXPECT_EQ(Take(), "killer1");
    // Destroying an object counts at once, before its memory goes with the frame, so its listener
    // is already dropped by the delivery that killed it.
    EXPECT_EQ(event.listenerCount(), 1);
    Frame();  // the owner's memory is gone now; the event still holds only its weak side
    event.Invoke(2);
    EXPECT_EQ(Take(), "killer2");
}

TEST_F(UiEventTest, ACopyStartsWithoutListeners) {
    event.AddListener(*owner, Note("a"));
    UiEvent<int> copy = event;
    copy.Invoke(1);
    EXPECT_EQ(Take(), "");
    // The original keeps its listener: copying takes nothing from it.
    event.Invoke(1);
    EXPECT_EQ(Take(), "a1");
}

}  // namespace
}  // namespace ui_test

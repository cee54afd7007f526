// The walks over enabled canvases and over the polled layout components, while what a walk
// visits enables, disables and destroys the entries of the list it walks.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"

namespace ui_test {
namespace {

using engine::ui::Canvas;

class CanvasWalkTest : public UiFixture {
protected:
    struct Three {
        Ref<Canvas> a, b, c;
    };

    static Ref<Canvas> MakeCanvas(const std::string& name) { return engine::GameObject::Create(name)->AddComponent<Canvas>(); }

    static std::string Names(const std::vector<Ref<Canvas>>& canvases) {
        std::string out;
        for (const auto& c : canvases) out += (out.empty() ? "" : " ") + c->gameObject().name();
        return out;
    }
};

// A polled layout component that writes its name to `log` when polled, and may act then.
class PollProbe : public engine::Component, public engine::ui::ILayoutWatch {
public:
    static constexpr std::string_view kTypeName = "PollProbe";
    static inline std::vector<std::string>* log = nullptr;
    mutable std::function<void()> onPoll;  // once

    void ComputeLayoutSignature(engine::ui::LayoutSignature& out) const override {
        if (log) log->push_back(gameObject().name());
        if (auto act = std::exchange(onPoll, nullptr)) act();
        out.Add(1);
    }

protected:
    void OnEnable() override { engine::ui::WatchLayout(*this); }
    void OnDisable() override { engine::ui::UnwatchLayout(*this); }
};

TEST_F(CanvasWalkTest, TheVisitorMayChangeTheListItWalks) {
    struct Case {
        const char* name;
        char at;  // the canvas whose visit does it
        std::function<void(Three&, std::string& inner)> act;
        const char* visited;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"nothing", 'A', [](Three&, std::string&) {}, "Canvas A B C", "Canvas A B C"},
        {"disable the next one", 'A', [](Three& t, std::string&) { t.b->SetEnabled(false); }, "Canvas A C", "Canvas A C"},
        {"disable itself", 'A', [](Three& t, std::string&) { t.a->SetEnabled(false); }, "Canvas A B C", "Canvas B C"},
        {"disable one already visited", 'B', [](Three& t, std::string&) { t.a->SetEnabled(false); }, "Canvas A B C", "Canvas B C"},
        {"deactivate the next one's object", 'A', [](Three& t, std::string&) { t.b->gameObject().SetActive(false); }, "Canvas A C",
         "Canvas A C"},
        {"destroy the next one", 'A', [](Three& t, std::string&) { engine::Destroy(&t.b->gameObject()); }, "Canvas A C", "Canvas A C"},
        {"enable a new one", 'A', [](Three&, std::string&) { MakeCanvas("D"); }, "Canvas A B C", "Canvas A B C D"},
        {"disable the next one and enable it again", 'A', [](Three& t, std::string&) {
             t.b->SetEnabled(false);
             t.b->SetEnabled(true);
         },
         "Canvas A C", "Canvas A C B"},
        // A walk started inside the walk must not close the gap the outer one still counts on.
        {"a walk inside the walk", 'B', [](Three& t, std::string& inner) {
             t.a->SetEnabled(false);
             inner = Names(Canvas::ActiveCanvases());
         },
         "Canvas A B C", "Canvas B C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Three t{MakeCanvas("A"), MakeCanvas("B"), MakeCanvas("C")};
        std::vector<Ref<Canvas>> visited;
        std::string inner;
        Canvas::ForEachActiveCanvas([&](Canvas& canvas) {
            visited.emplace_back(&canvas);
            if (&canvas == (c.at == 'A' ? t.a : t.b).get()) c.act(t, inner);
        });
        EXPECT_EQ(Names(visited), c.visited);
        EXPECT_EQ(Names(Canvas::ActiveCanvases()), c.after);
        if (!inner.empty()) {
            EXPECT_EQ(inner, c.after);
        }
        for (const Ref<Canvas>& canvas : {t.a, t.b, t.c})
            if (canvas) engine::Destroy(&canvas->gameObject());
        for (const Ref<Canvas>& d : Canvas::ActiveCanvases())
            if (d->gameObject().name() == "D") engine::Destroy(&d->gameObject());
        Frame();
        EXPECT_EQ(Names(Canvas::ActiveCanvases()), "Canvas");
    }
}

// The canvas update polls the layout components in place: one unwatched (disabled, destroyed)
// while it polls must not make it skip or repeat another, nor be polled once gone; one watched
// meanwhile waits for the next update.
TEST_F(CanvasWalkTest, ThePollOfLayoutComponentsMayChangeTheListItWalks) {
    using engine::ui::CanvasUpdateRegistry;
    struct Probes {
        Ref<PollProbe> a, b, c;
    };
    std::vector<Ref<PollProbe>> made;
    auto make = [&made](const std::string& name) {
        return made.emplace_back(engine::GameObject::Create(name)->AddComponent<PollProbe>());
    };
    // The probes polled while `run` runs.
    auto polled = [](const std::function<void()>& run) {
        std::vector<std::string> names;
        std::vector<std::string>* outer = std::exchange(PollProbe::log, &names);
        run();
        PollProbe::log = outer;
        std::string out;
        for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
        return out;
    };
    struct Case {
        const char* name;
        char at;  // the probe whose poll does it
        std::function<void(Probes&, std::string& inner)> act;
        const char* visited;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"nothing", 'A', [](Probes&, std::string&) {}, "A B C", "A B C"},
        {"unwatch itself", 'A', [](Probes& p, std::string&) { p.a->SetEnabled(false); }, "A B C", "B C"},
        {"unwatch the next one", 'A', [](Probes& p, std::string&) { p.b->SetEnabled(false); }, "A C", "A C"},
        {"unwatch one already polled", 'B', [](Probes& p, std::string&) { p.a->SetEnabled(false); }, "A B C", "B C"},
        {"destroy the next one", 'A', [](Probes& p, std::string&) { engine::Destroy(&p.b->gameObject()); }, "A C", "A C"},
        {"watch a new one", 'A', [&](Probes&, std::string&) { make("D"); }, "A B C", "A B C D"},
        {"unwatch the next one and watch it again", 'A', [](Probes& p, std::string&) {
             p.b->SetEnabled(false);
             p.b->SetEnabled(true);
         },
         "A C", "A C B"},
        // A poll started inside the poll must not close the gap the outer one still counts on.
        {"a poll inside the poll", 'B', [&](Probes& p, std::string& inner) {
             p.a->SetEnabled(false);
             inner = polled([] { CanvasUpdateRegistry::RememberLayoutSignatures(); });
         },
         "A B C", "B C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probes p{make("A"), make("B"), make("C")};
        std::string inner;
        (c.at == 'A' ? p.a : p.b)->onPoll = [&] { c.act(p, inner); };
        EXPECT_EQ(polled([] { CanvasUpdateRegistry::PerformUpdate(); }), c.visited);
        EXPECT_EQ(polled([] { CanvasUpdateRegistry::PerformUpdate(); }), c.after);
        if (!inner.empty()) {
            EXPECT_EQ(inner, c.after);
        }
        for (const Ref<PollProbe>& probe : made)
            if (probe) engine::Destroy(&probe->gameObject());
        made.clear();
        Frame();
        EXPECT_EQ(polled([] { CanvasUpdateRegistry::PerformUpdate(); }), "");
    }
}

// Each world keeps its own canvases, event systems and layout marks: the accessors without a world
// answer for the current one, and one world's canvas update leaves the other's marks alone.
TEST_F(CanvasWalkTest, EachWorldKeepsItsOwnCanvasesEventSystemsAndLayoutMarks) {
    using engine::ui::CanvasUpdateRegistry;
    using engine::ui::EventSystem;
    using engine::ui::LayoutRebuilder;
    engine::World other;
    other.CreateScene("Other");
    Ref<EventSystem> otherEvents;
    {
        engine::ScopedCurrent<engine::World> current(&other);
        MakeCanvas("OtherCanvas");
        otherEvents = engine::GameObject::Create("OtherEvents")->AddComponent<EventSystem>();
        engine::GameObject::Create("Grid")->AddComponent<engine::ui::GridLayoutGroup>();  // marks itself
        EXPECT_EQ(Names(Canvas::ActiveCanvases()), "OtherCanvas");
        EXPECT_EQ(EventSystem::current(), otherEvents.get());
    }
    EXPECT_EQ(Names(Canvas::ActiveCanvases()), "Canvas");
    EXPECT_EQ(EventSystem::current(), eventSystem.get());
    EXPECT_EQ(EventSystem::CurrentOf(other), otherEvents.get());
    EXPECT_TRUE(LayoutRebuilder::HasPending(other));
    EXPECT_FALSE(LayoutRebuilder::HasPending(world));
    CanvasUpdateRegistry::PerformUpdate();
    EXPECT_TRUE(LayoutRebuilder::HasPending(other));
    CanvasUpdateRegistry::PerformUpdate(other);
    EXPECT_FALSE(LayoutRebuilder::HasPending(other));
}

}  // namespace
}  // namespace ui_test

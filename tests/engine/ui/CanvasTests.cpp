// The walk over enabled canvases, while the visitor enables, disables and destroys canvases.
#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"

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

}  // namespace
}  // namespace ui_test

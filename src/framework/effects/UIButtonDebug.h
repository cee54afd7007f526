#pragma once
// The debug buttons of the debug builds: the object stays only when the build says it is a
// debug build. One button opens the rating prompt, the other shows the logging-in overlay for
// 2.5 s.
//
// The rating prompt and the overlay belong to the account screens, which sit above the
// framework; they hand their entry points over with SetScreens when their module registers.
#include <functional>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/loop/Task.h"

namespace game {

class UIButtonDebug : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "UIButtonDebug";
    static constexpr std::string_view kTestTitle = "这是一个测试";
    static constexpr float kTestSeconds = 2.5f;

    struct Screens {
        std::function<void()> showCommentPanel;                   // CommentMediator.ShowCommentPanel
        std::function<void(std::string_view title)> openLoginning;  // UILoginning.Open(title)
        std::function<void()> closeLoginning;                     // UILoginning.Close()
    };
    // For the whole process: the screens' functions do not depend on the app context.
    static void SetScreens(Screens screens);
    static const Screens& screens();

    engine::TaskHandle loadingProcess;

    void DebugShowComment();
    // Restarts the overlay test: open, wait 2.5 s, close.
    void DebugFunction();

protected:
    void Awake() override;

private:
    static engine::Task LoadingTest(engine::Ref<UIButtonDebug> self);
};

}  // namespace game

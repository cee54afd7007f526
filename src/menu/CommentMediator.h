#pragma once
// The rating prompt. Its own screen is not built yet: the prompt opens as the shared bundle's
// bare panel "UICommentPanel" (nothing in it takes a press, so it never holds the menu below).
namespace game {

class CommentMediator {
public:
    // Opens the prompt under the popup layer with its group's alpha at 0 (its screen fades it in).
    static void ShowCommentPanel();
};

}  // namespace game

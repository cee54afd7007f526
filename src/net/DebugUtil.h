#pragma once
// A debugging aid for the SDK's answers: shows a text in the log and in the labels
// "showMsgText" and "showMsgText2" of the open scenes, when a debug layout has them.
#include <string>

namespace game {

class DebugUtil {
public:
    static void ShowMsg(const std::string& text);
};

}  // namespace game

#pragma once
// The game's static records (GlobalData, UserData, GameConfigs ...) live in the app context, so a
// test that destroys the context destroys them whole and the next context starts from defaults.
#include <cassert>

#include "engine/app/AppContext.h"
#include "engine/log/Log.h"

namespace game {

// The record of the current app context, made with its defaults on first use. Without a context
// (a misuse: nothing of the game runs outside one) the line is logged and a process-wide record
// is handed out so that the caller does not crash.
template <class T>
T& ContextRecord(const char* what) {
    if (auto* context = engine::AppContext::Current()) return context->Service<T>();
    assert(false && "a static record is used outside an app context");
    engine::Logf(engine::LogLevel::Error, "[{}.Get] no app context", what);
    static T orphan;
    return orphan;
}

}  // namespace game

#include "net/CorvaneSdk.h"

#include <iterator>
#include <memory>
#include <mutex>

#include "engine/app/AppContext.h"
#include "engine/log/Log.h"
#include "net/CorvaneSdkCallBack.h"
#include "net/CorvaneSdkDesktop.h"
#include "net/SdkServerSignIn.h"

namespace game {

namespace {

constexpr std::string_view kPropNames[] = {"channelType", "game", "mac", "imei", "osVer", "terminInfo", "media", "exitGame"};

// The run's wrapper, kept by the app context so that a new context starts with a new one.
struct CorvaneSdkState {
    std::mutex _lock;
    std::unique_ptr<CorvaneSdk> _instance;
};

}  // namespace

std::string_view PropEnumName(PropEnum property) {
    const auto i = static_cast<std::size_t>(property);
    return i < std::size(kPropNames) ? kPropNames[i] : std::string_view();
}

void SdkEventSlot::Add(SdkCallback callback) { handlers_.Add(callback); }

void SdkEventSlot::Remove(const SdkCallback& callback) { handlers_.RemoveEvery(callback); }

void SdkEventSlot::Set(SdkCallback callback) {
    handlers_.Clear();
    handlers_.Add(callback);
}

bool SdkEventSlot::HasHandler() const { return handlers_.size() > 0; }

bool SdkEventSlot::Invoke(const std::string& text) const { return handlers_.Invoke(text) > 0; }

CorvaneSdk* CorvaneSdk::Instance() {
    auto* context = engine::AppContext::Current();
    if (!context) {
        engine::LogError("[CorvaneSdk.Instance] no app context");
        return nullptr;
    }
    auto& state = context->Service<CorvaneSdkState>();
    std::lock_guard lock(state._lock);
    if (!state._instance) {
        auto receiver = CorvaneSdkCallBack::Init();
        auto desktop = std::make_unique<CorvaneSdkDesktop>(receiver);
        // The sign-in server, when the configuration names one, is asked over the game's own HTTP
        // client; answers stop with the receiver, at the end of the run.
        desktop->SetServerSignIn(MakeSdkServerSignIn(engine::OwnerToken(receiver)));
        state._instance = std::move(desktop);
    }
    return state._instance.get();
}

}  // namespace game

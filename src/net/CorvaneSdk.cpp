#include "net/CorvaneSdk.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "engine/app/AppContext.h"
#include "engine/log/Log.h"
#include "net/CorvaneSdkCallBack.h"
#include "net/CorvaneSdkDesktop.h"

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

void SdkEventSlot::Add(SdkCallback callback) {
    if (callback) handlers_.push_back(std::move(callback));
}

void SdkEventSlot::Remove(const SdkCallback& callback) {
    std::erase_if(handlers_, [&](const SdkCallback& h) { return h.SameHandler(callback); });
}

void SdkEventSlot::Set(SdkCallback callback) {
    handlers_.clear();
    Add(std::move(callback));
}

bool SdkEventSlot::HasHandler() const {
    return std::any_of(handlers_.begin(), handlers_.end(), [](const SdkCallback& h) { return h.ownerAlive(); });
}

bool SdkEventSlot::Invoke(const std::string& text) const {
    // A handler may replace the slot while it runs.
    const auto snapshot = handlers_;
    bool called = false;
    for (const auto& handler : snapshot) called = handler.Invoke(text) || called;
    return called;
}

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
        state._instance = std::make_unique<CorvaneSdkDesktop>(std::move(receiver));
    }
    return state._instance.get();
}

}  // namespace game

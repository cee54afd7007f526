/*
 * Turns a named text message into a call of the handler for that name, which logs the text masked
 * and then feeds a slot, a notification or the ready flag. Init finds or makes the component that
 * takes these messages and has to run before one can arrive. Slots are looked up through the
 * wrapper when a message comes in, so a callback set after the request went out still gets the
 * answer.
 */
#include "net/CorvaneSdkCallBack.h"

#include <mutex>

#include "engine/app/AppContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/json/Redactor.h"
#include "engine/log/Log.h"
#include "engine/mvc/Facade.h"
#include "net/CorvaneSdk.h"
#include "net/NetNames.h"
#include "net/ThirdPartySDK.h"

namespace game {

namespace {

// Kept as a service of the app context, so its lock covers one run's find-or-make in Init and two
// callers cannot both add a receiver.
struct ReceiverState {
    std::mutex _lock;
};

// Looks at root objects only, the persistent scene first, so a holder already kept there wins over
// one of the same name in a loaded scene.
engine::Ref<engine::GameObject> FindReceiverObject(engine::World& world) {
    std::vector<engine::SceneId> scenes{world.persistentScene()};
    for (auto scene : world.Scenes()) scenes.push_back(scene);
    for (auto scene : scenes)
        for (auto& root : world.RootObjects(scene))
            if (root && root->name() == CorvaneSdkCallBack::RECEIVER_NAME) return root;
    return {};
}

// Answers carry tokens, identity numbers and device ids; the log gets them masked.
void LogMessage(std::string_view message, const std::string& text) {
    engine::Log(fmt::format("[CorvaneSdkCallBack] {}: {}", message, engine::Redactor().RedactText(text)));
}

// The slot an answer goes to, or null while no wrapper exists.
CorvaneSdk* Sdk() {
    // Checked here first because Instance logs an error without a context, and a late message
    // should not raise it.
    auto* context = engine::AppContext::Current();
    return context ? CorvaneSdk::Instance() : nullptr;
}

void Notify(std::string_view name, engine::Value body = {}) {
    if (auto* facade = engine::mvc::Facade::Current()) facade->SendNotification(name, std::move(body));
}

// The stored callback of `slot`, or the line saying there is none.
void Deliver(SdkEventSlot CorvaneEvent::*slot, std::string_view eventName, const std::string& text) {
    // Invoke returns false when no live subscriber was called, so an emptied slot and a missing
    // wrapper end in the same log line.
    auto* sdk = Sdk();
    if (sdk && (sdk->*slot).Invoke(text)) return;
    engine::Log(fmt::format("[CorvaneSdkCallBack] {} object is null", eventName));
}

}  // namespace

engine::Ref<CorvaneSdkCallBack> CorvaneSdkCallBack::Init() {
    auto* context = engine::AppContext::Current();
    if (!context) {
        engine::LogError("[CorvaneSdkCallBack.Init] no app context");
        return {};
    }
    // CorvaneSdk::Instance calls this while holding its own lock. This mutex is a separate one,
    // and nothing below may call Instance, which would lock its mutex twice.
    std::lock_guard lock(context->Service<ReceiverState>()._lock);
    engine::Ref<engine::GameObject> holder = FindReceiverObject(context->world());
    if (!holder)
        holder = engine::CreatePersistent(std::string(RECEIVER_NAME));
    else if (holder->scene() != context->world().persistentScene())
        engine::DontDestroyOnLoad(*holder);
    // An existing component is reused, so repeated calls return the same receiver and messages
    // keep one destination.
    auto receiver = holder->GetComponent<CorvaneSdkCallBack>();
    if (!receiver) receiver = holder->AddComponent<CorvaneSdkCallBack>();
    return receiver;
}

bool CorvaneSdkCallBack::Receive(std::string_view message, const std::string& text) {
    using Handler = void (CorvaneSdkCallBack::*)(const std::string&);
    static constexpr std::pair<std::string_view, Handler> kMessages[] = {
        {"InitCallBack", &CorvaneSdkCallBack::InitCallBack},
        {"StartCallBack", &CorvaneSdkCallBack::StartCallBack},
        {"LoginCallBack", &CorvaneSdkCallBack::LoginCallBack},
        {"LogoutCallBack", &CorvaneSdkCallBack::LogoutCallBack},
        {"QuitCallBack", &CorvaneSdkCallBack::QuitCallBack},
        {"BindIdCallBack", &CorvaneSdkCallBack::BindIdCallBack},
        {"DisMisGMContractCallBack", &CorvaneSdkCallBack::DisMisGMContractCallBack},
        {"DidLocateUserCallBack", &CorvaneSdkCallBack::DidLocateUserCallBack},
    };
    // Names must match exactly, case included; the first match ends the search.
    for (const auto& [name, handler] : kMessages)
        if (name == message) {
            (this->*handler)(text);
            return true;
        }
    engine::LogWarning(fmt::format("[CorvaneSdkCallBack.Receive] unknown message \"{}\"", message));
    return false;
}

void CorvaneSdkCallBack::InitCallBack(const std::string& text) {
    LogMessage("InitCallBack", text);
    ThirdPartySDK::Get().isInit = true;
}

void CorvaneSdkCallBack::StartCallBack(const std::string& text) {
    LogMessage("StartCallBack", text);
    // Unlike Deliver, an answer without a subscriber leaves no extra line here.
    if (auto* sdk = Sdk()) sdk->startEvent.Invoke(text);
}

void CorvaneSdkCallBack::LoginCallBack(const std::string& text) {
    LogMessage("LoginCallBack", text);
    Deliver(&CorvaneEvent::loginEvent, "LoginEvent", text);
}

void CorvaneSdkCallBack::LogoutCallBack(const std::string& text) {
    LogMessage("LogoutCallBack", text);
    // Sent whether or not anyone asked for the log-out, so an account switch inside the SDK
    // reaches the game too.
    Notify(kSdkLogoutNotification);
    Deliver(&CorvaneEvent::logoutEvent, "LogoutEvent", text);
}

void CorvaneSdkCallBack::QuitCallBack(const std::string& text) {
    LogMessage("QuitCallBack", text);
    Notify(kSdkQuitNotification, engine::Value(text));
    // The answer is handled by the notification's receivers; the stored callback only marks that
    // someone asked.
    auto* sdk = Sdk();
    if (!sdk || !sdk->quitEvent.HasHandler()) engine::Log("[CorvaneSdkCallBack] QuitEvent object is null");
}

void CorvaneSdkCallBack::BindIdCallBack(const std::string& text) {
    LogMessage("BindIdCallBack", text);
    Deliver(&CorvaneEvent::bindIdcardEvent, "BindIdcardEvent", text);
}

void CorvaneSdkCallBack::DisMisGMContractCallBack(const std::string& text) {
    LogMessage("DisMisGMContractCallBack", text);
    Deliver(&CorvaneEvent::dismissGMContractEvent, "DismissGMContractEvent", text);
}

void CorvaneSdkCallBack::DidLocateUserCallBack(const std::string& text) {
    LogMessage("DidLocateUserCallBack", text);
    Deliver(&CorvaneEvent::locateEvent, "LocateEvent", text);
}

}  // namespace game

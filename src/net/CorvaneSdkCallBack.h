#pragma once
// The receiver of the publisher SDK's answers: a component on the persistent object
// "CorvaneSdk". The SDK invokes its messages by name with one text; each is logged (secrets
// masked) and handed to the stored callback of its kind (or, for log-out and quit, also sent as a
// notification). "InitCallBack" marks the account facade ready (ThirdPartySDK::IsInit).
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace game {

class CorvaneSdkCallBack : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "CorvaneSdkCallBack";
    static constexpr std::string_view RECEIVER_NAME = "CorvaneSdk";

    // Finds or makes the object "CorvaneSdk" with its receiver, surviving scene changes; empty
    // when no app context runs.
    static engine::Ref<CorvaneSdkCallBack> Init();

    // A message by its SDK name; false (with a warning) for a name the receiver does not know.
    bool Receive(std::string_view message, const std::string& text);

    void InitCallBack(const std::string& text);
    void StartCallBack(const std::string& text);
    void LoginCallBack(const std::string& text);
    void LogoutCallBack(const std::string& text);
    void QuitCallBack(const std::string& text);
    void BindIdCallBack(const std::string& text);
    void DisMisGMContractCallBack(const std::string& text);
    void DidLocateUserCallBack(const std::string& text);
};

}  // namespace game

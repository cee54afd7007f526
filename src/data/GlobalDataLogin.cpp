// How a login reply reaches the session record.
#include <fmt/format.h>

#include "data/GlobalData.h"
#include "data/LoginReply.h"
#include "engine/log/Log.h"

namespace game {

bool GlobalData::SetAesKey(std::string key) {
    // The check runs before anything is assigned, so a refused key leaves requests working with
    // the current one. The log gets only the length.
    if (!LoginReply::IsUsableKey(key)) {
        engine::LogError(fmt::format("[GlobalData.SetAesKey] a key of {} bytes that is not 16 printable ASCII "
                                     "characters is refused; the current key stays",
                                     key.size()));
        return false;
    }
    _aesKey = std::move(key);
    return true;
}

bool GlobalData::SetLoginData(const engine::Json& reply) {
    auto parsed = LoginReply::Parse(reply, "GlobalData.SetLoginData");
    if (!parsed) return false;
    GlobalData& g = Get();
    LoginData& parts = g.loginData;
    // A part is taken whenever the reply had its key, even with the value null, which then
    // replaces the held part. A part left out keeps its earlier value.
    if (parsed->data) parts.data = std::move(*parsed->data);
    if (parsed->user) parts.user = std::move(*parsed->user);
    if (parsed->achieves) parts.achieves = std::move(*parsed->achieves);
    if (parsed->goods) parts.goods = std::move(*parsed->goods);
    if (parsed->global) parts.global = std::move(*parsed->global);
    if (parsed->quiz) parts.quiz = std::move(*parsed->quiz);
    // Checked already, so the session key is always one the requests can use.
    if (parsed->key) g._aesKey = std::move(*parsed->key);
    // Without a "6" in "global" the undo limit stays as it was, even though the "global" part
    // itself was replaced.
    if (parsed->revokeCount) g.revokeCount = *parsed->revokeCount;
    return true;
}

}  // namespace game

#pragma once
// The publisher SDK's answers as callback slots, one per kind of answer. A slot holds any number
// of subscribers (Add, Remove) or is replaced whole by the operation that asks for the answer
// (Set), so only the latest caller of an operation gets the next answer of that kind.
#include <string>

#include "framework/util/Callback.h"

namespace game {

// An SDK answer: one text, usually JSON.
using SdkCallback = Callback<std::string>;

class SdkEventSlot {
public:
    void Add(SdkCallback callback);
    // Every subscription of that handler.
    void Remove(const SdkCallback& callback);
    // Replaces every subscription; an empty callback clears the slot.
    void Set(SdkCallback callback);
    void Clear() { handlers_.Clear(); }
    // Whether some subscriber's owner still lives.
    bool HasHandler() const;
    // Calls each live subscriber present when the call began and not removed since; returns
    // whether any was called.
    bool Invoke(const std::string& text) const;

private:
    CallbackList<std::string> handlers_;
};

class CorvaneEvent {
public:
    virtual ~CorvaneEvent() = default;

    SdkEventSlot startEvent;
    SdkEventSlot privacyEvent;
    SdkEventSlot licenseEvent;
    SdkEventSlot loginEvent;
    SdkEventSlot logoutEvent;
    SdkEventSlot quitEvent;
    SdkEventSlot adEvent;
    SdkEventSlot bindIdcardEvent;
    SdkEventSlot dismissGMContractEvent;
    SdkEventSlot locateEvent;
};

}  // namespace game

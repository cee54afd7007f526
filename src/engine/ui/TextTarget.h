#pragma once
// A graphic that shows a string (the Text widget): what an input field writes its text into.
#include <string>
#include <string_view>

namespace engine::ui {

class ITextTarget {
public:
    virtual ~ITextTarget() = default;
    virtual std::string_view GetText() const = 0;
    virtual void SetText(std::string text) = 0;
};

}  // namespace engine::ui

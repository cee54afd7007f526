#pragma once
// A one- or multi-line text entry. A press focuses it (and selects it); while focused it takes
// the frame's typed text from Input: characters are appended as the content type allows and up
// to characterLimit characters (code points; 0 is no limit), Backspace removes the last one,
// Return ends the edit unless the field takes new lines. The input method's unfinished
// composition is shown after the text until it is committed. Ending the edit (Return, or the
// selection moving elsewhere) fires onEndEdit with the text.
//
// The text is shown through the ITextTarget of `textComponent` (asterisks for a password);
// `placeholder` is shown only while there is neither text nor composition.
#include <string>
#include <string_view>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

class InputField : public Selectable {
public:
    static constexpr std::string_view kTypeName = "InputField";
    enum class ContentType { Standard = 0, IntegerNumber = 1, DecimalNumber = 2, Alphanumeric = 3, Name = 4, Password = 5 };
    enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

    Ref<Graphic> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    bool readOnly = false;
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;

    const std::string& text() const { return text_; }
    // Keeps to the limit (cutting at a character boundary); notifies when the text changed.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // The composition shown while focused ("" otherwise).
    std::string compositionString() const;
    // What the text component shows.
    std::string displayText() const;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

    static void Describe(Properties<InputField>& p);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool multiLine() const { return lineType == LineType::MultiLineNewline && contentType == ContentType::Standard; }
    // The character to append for `c` after the current text, or 0 to refuse it.
    char32_t Validate(char32_t c) const;
    bool Append(char32_t c);
    void SetTextInternal(std::string text, bool notify);
    void UpdateLabel();

    std::string text_;
    bool focused_ = false;
    std::string shownComposition_;
};

}  // namespace engine::ui

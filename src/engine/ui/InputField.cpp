/*
 * Edits a string from the frame's typed characters while the field has focus. Selection or a left
 * press sets focus, and Update then feeds typed characters through Append and Validate, redraws
 * the label and raises onValueChanged after each change. Return in a field without new lines,
 * deselection or loss of interactability goes through DeactivateInputField, which raises
 * onEndEdit. Text set by code takes SetTextInternal instead, where the limit applies but the
 * content type does not. Lengths count code points, not bytes.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Properties.h"
#include "engine/input/Input.h"
#include "engine/text/Unicode.h"
#include "engine/text/Utf8.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextTarget.h"

namespace engine::ui {

namespace {
bool IsAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

char32_t LastCodePoint(std::string_view text) {
    char32_t last = 0;
    for (char32_t c : Utf8CodePoints(text)) last = c;
    return last;
}

// The loop leaves `start` at the byte offset of the last code point: "aé" is three bytes with
// offsets 0 and 1, so erasing from 1 leaves "a". Empty text stays empty.
void RemoveLastCodePoint(std::string& text) {
    std::size_t start = 0;
    const Utf8CodePoints points(text);
    for (auto it = points.begin(); it != points.end(); ++it) start = it.offset();
    text.erase(start);
}

std::string CutToLimit(std::string text, int limit) {
    if (limit <= 0) return text;
    std::size_t count = 0;
    const Utf8CodePoints points(text);
    for (auto it = points.begin(); it != points.end(); ++it) {
        if (++count > static_cast<std::size_t>(limit)) {
            const std::size_t cut = it.offset();
            text.erase(cut);
            break;
        }
    }
    return text;
}
}  // namespace

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

void InputField::OnDisable() {
    // Quietly: a field that goes away has not finished an edit.
    focused_ = false;
    Selectable::OnDisable();
}

void InputField::SetText(std::string text) { SetTextInternal(std::move(text), true); }
void InputField::SetTextWithoutNotify(std::string text) { SetTextInternal(std::move(text), false); }

// Cutting comes before the comparison, so with a limit of 3 and "abc" held, setting "abcd" changes
// nothing and raises no event.
void InputField::SetTextInternal(std::string text, bool notify) {
    text = CutToLimit(std::move(text), characterLimit);
    if (text == text_) return;
    text_ = std::move(text);
    UpdateLabel();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
    if (focused_ || !isActiveAndEnabled() || !IsInteractable()) return;
    focused_ = true;
    UpdateLabel();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared first, so the label loses the composition and a second call, such as the deselection
    // after Return, raises no further onEndEdit.
    focused_ = false;
    UpdateLabel();
    onEndEdit.Invoke(text_);
}

std::string InputField::compositionString() const { return focused_ ? Input::compositionString() : std::string(); }

std::string InputField::displayText() const {
    std::string shown;
    if (contentType == ContentType::Password)
        shown.assign(CodePointCount(text_), '*');
    else
        shown = text_;
    return shown + compositionString();
}

void InputField::UpdateLabel() {
    // Remembers the composition drawn, which Update compares with the current one to decide on a
    // redraw.
    shownComposition_ = compositionString();
    const std::string shown = displayText();
    if (textComponent)
        if (auto* target = dynamic_cast<ITextTarget*>(textComponent.get())) target->SetText(shown);
    if (placeholder) placeholder->SetEnabled(shown.empty());
}

void InputField::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left) return;
    Selectable::OnPointerDown(eventData);
    // Pressing a field that is selected but no longer editing (Return ended it) edits again.
    if (isActiveAndEnabled() && IsInteractable()) ActivateInputField();
}

void InputField::OnSelect(BaseEventData& eventData) {
    Selectable::OnSelect(eventData);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& eventData) {
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

char32_t InputField::Validate(char32_t c) const {
    const char32_t last = LastCodePoint(text_);
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Password:
            return c;
        case ContentType::IntegerNumber:
            if (IsAsciiDigit(c)) return c;
            return c == U'-' && text_.empty() ? c : 0;
        case ContentType::DecimalNumber:
            if (IsAsciiDigit(c)) return c;
            if (c == U'-') return text_.empty() ? c : 0;
            if (c == U'.') return text_.find('.') == std::string::npos ? c : 0;
            return 0;
        case ContentType::Alphanumeric:
            return IsAsciiDigit(c) || IsAsciiLetter(c) ? c : 0;
        // Typing "mary o'BRIEN" gives "Mary O'Brien": a letter right after the apostrophe keeps
        // the case typed. Only ASCII letters change case, and one apostrophe is allowed in the
        // whole text.
        case ContentType::Name:
            if (IsLetter(c)) {
                // Each word starts with a capital, the rest is lower case (where case exists).
                const bool wordStart = text_.empty() || last == U' ';
                if (wordStart && c >= U'a' && c <= U'z') return c - U'a' + U'A';
                if (!wordStart && last != U'\'' && c >= U'A' && c <= U'Z') return c - U'A' + U'a';
                return c;
            }
            if (c == U' ') return !text_.empty() && last != U' ' && last != U'\'' ? c : 0;
            if (c == U'\'')
                return !text_.empty() && last != U' ' && last != U'\'' && text_.find('\'') == std::string::npos ? c : 0;
            return 0;
    }
    return 0;
}

// Returns true when text_ grew; the caller must then refresh the label and raise the event. The
// stored character may differ from `c`, as Validate can change its case.
bool InputField::Append(char32_t c) {
    if (readOnly) return false;
    if (characterLimit > 0 && CodePointCount(text_) >= static_cast<std::size_t>(characterLimit)) return false;
    const char32_t accepted = Validate(c);
    if (accepted == 0) return false;
    AppendUtf8(text_, accepted);
    return true;
}

void InputField::Update() {
    if (!focused_) return;
    if (!isActiveAndEnabled() || !IsInteractable()) {
        DeactivateInputField();
        return;
    }
    const std::string typed = Input::inputString();
    // An onValueChanged handler may destroy this field or end the edit, so each turn tests `self`
    // before it reads `focused_`. Characters left over are then dropped.
    Ref<InputField> self(this);
    for (char32_t c : Utf8CodePoints(typed)) {
        if (!self || !focused_) return;
        bool changed = false;
        if (c == U'\b') {
            if (!readOnly && !text_.empty()) {
                RemoveLastCodePoint(text_);
                changed = true;
            }
        } else if (c == U'\n' || c == U'\r') {
            // The rest of the frame's text is dropped: "ab", Return and "cd" typed in one frame
            // add "ab" and end the edit.
            if (!multiLine()) {
                DeactivateInputField();
                return;
            }
            changed = Append(U'\n');
        } else if (c >= 0x20 && c != 0x7F) {
            changed = Append(c);
        }
        if (changed) {
            UpdateLabel();
            onValueChanged.Invoke(text_);
        }
    }
    // The composition can change in a frame that brings no typed characters.
    if (self && focused_ && Input::compositionString() != shownComposition_) UpdateLabel();
}

void InputField::Describe(Properties<InputField>& p) {
    DescribeSelectable(p);
    p.Ref("textComponent", &InputField::textComponent)
        .Ref("placeholder", &InputField::placeholder)
        .String("text", &InputField::text_)
        .Int("characterLimit", &InputField::characterLimit)
        .Enum("contentType", &InputField::contentType)
        .Enum("lineType", &InputField::lineType)
        .Bool("readOnly", &InputField::readOnly);
}

}  // namespace engine::ui

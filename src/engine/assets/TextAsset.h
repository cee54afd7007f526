#pragma once
// A file of a bundle handed over as it is: tables, texts, level records. Text and bytes are the
// same storage; nothing is decoded or checked here.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace engine {

class TextAsset : public Object {
public:
    static constexpr std::string_view kAssetKind = "TextAsset";

    explicit TextAsset(std::string content = {}) : content_(std::move(content)) {}

    const std::string& text() const { return content_; }
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(content_.data()), content_.size()};
    }

private:
    std::string content_;
};

}  // namespace engine

#pragma once
// The QR-code pictures of the share cards, and pictures carried as Base64 text.
#include <memory>
#include <string_view>

#include "engine/crypto/Bytes.h"
#include "engine/render/Texture2D.h"

namespace game::Util {

// One module of quiet zone around the symbol, as the share cards are laid out.
inline constexpr int kQrMargin = 1;
inline constexpr int kQrSize = 256;

// The QR image of the text (UTF-8 character set), upright, black on white, width x height.
// Null (logged) for a text too long for a QR code or a size too small for the symbol.
std::shared_ptr<engine::Texture2D> GeneQRCodeTex2d(std::string_view text, int width = kQrSize, int height = kQrSize);
// The same image as PNG bytes; empty where GeneQRCodeTex2d gives null.
engine::Bytes GeneQRCode(std::string_view text, int width = kQrSize, int height = kQrSize);

// A new texture of the decoded picture's size. Malformed Base64 gives null (logged); bytes that
// are no PNG or JPEG leave the texture 1 x 1 (also logged).
std::shared_ptr<engine::Texture2D> Base64ToTexture2d(std::string_view base64);

}  // namespace game::Util

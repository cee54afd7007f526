/*
 * Builds QR pictures as textures or as PNG bytes of that same texture, and turns Base64 text back
 * into a texture.
 */
#include "framework/util/UtilQr.h"

#include "engine/crypto/Base64.h"
#include "engine/qr/QrCode.h"

namespace game::Util {

std::shared_ptr<engine::Texture2D> GeneQRCodeTex2d(std::string_view text, int width, int height) {
    return engine::QrEncodeTexture(text, width, height, kQrMargin);
}

engine::Bytes GeneQRCode(std::string_view text, int width, int height) {
    auto texture = GeneQRCodeTex2d(text, width, height);
    if (!texture) return {};
    return texture->EncodeToPNG();
}

std::shared_ptr<engine::Texture2D> Base64ToTexture2d(std::string_view base64) {
    auto bytes = engine::Base64Decode(base64);
    if (!bytes) return nullptr;
    // The 1 x 1 size is only a start: LoadImage gives the texture the decoded picture's size.
    auto texture = std::make_shared<engine::Texture2D>(1, 1);
    texture->LoadImage(*bytes);
    return texture;
}

}  // namespace game::Util

#pragma once
// Picture tools of the framework: the bilinear rescale and the crop to the opaque area that the
// workshop's level screenshot uses (crop the shot, scale its longer side to 800 pixels, store a
// PNG), a family of picture filters, and a transparent capture of a camera view made from two
// renders, on black and on white.
//
// Pixels are addressed as Texture2D keeps them: column x from the left, row y from the bottom.
// Every function that makes a new picture returns it to the caller, who owns it.
#include <memory>

#include "engine/core/Math.h"
#include "engine/platform/Random.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture2D.h"

namespace engine {
class Camera;
}

namespace game::TextureUtility {

// A new RGBA32 picture of ceil(W·s) × ceil(H·s) pixels: each target pixel (x, y) samples the
// source at (x / s, y / s) between its four neighbours (clamped to the last row and column),
// channels clamped to 0..1. The pixels are set but not applied; the caller encodes the result
// directly. A factor that is not positive and finite, or a result larger than
// Texture2D::kMaxSize, logs an error and gives null.
std::shared_ptr<engine::Texture2D> ScaleTextureBilinear(const engine::Texture2D& texture, float scaleFactor);

// A new RGBA32 picture of the bounding box of the pixels whose alpha is not 0, applied. A
// picture without any such pixel gives a full-size copy.
std::shared_ptr<engine::Texture2D> ClipAlphaEdge(const engine::Texture2D& texture);

// Every opaque white pixel becomes transparent black (0, 0, 0, 0); a white pixel that is not
// fully opaque is left as it is. Changes the texture itself, applies it and returns it.
engine::Texture2D& ClipWhite(engine::Texture2D& texture);

// A new blank picture of the same size and pixel format (the pixels are not copied).
std::shared_ptr<engine::Texture2D> Copy(const engine::Texture2D& texture);

// The filters: each starts from Copy of the input, reads the input, writes the copy, applies it
// and returns it. Pixels a filter does not reach keep the blank copy's content.
//
// Sepia: grey = 0.299 r + 0.587 g + 0.114 b, colour (grey, 0.95 grey, 0.82 grey), alpha kept.
std::shared_ptr<engine::Texture2D> SetSepia(const engine::Texture2D& texture);
// Grey = the mean of r, g and b; opaque.
std::shared_ptr<engine::Texture2D> SetGrayscale(const engine::Texture2D& texture);
// (1 - r, 1 - g, 1 - b), opaque.
std::shared_ptr<engine::Texture2D> SetNegative(const engine::Texture2D& texture);
// Blocks of size × size from the bottom-left corner (cut at the edges); every pixel of a block
// takes the input's colour at the block's corner + size / 2 (rounded down), clamped to the
// picture. A size below 1 logs an error and gives null.
std::shared_ptr<engine::Texture2D> SetPixelate(const engine::Texture2D& texture, int size);
// Every inner pixel (not on the outermost rows and columns) takes the colour k pixels up and to
// the right of it (clamped), with k = a uniform integer below 123456, modulo 19, drawn anew for
// each pixel from `random`.
std::shared_ptr<engine::Texture2D> SetFoggy(const engine::Texture2D& texture,
                                            engine::Random& random = engine::Random::Default());
// The 3 × 3 weighted mean (1 2 1 / 2 4 2 / 1 2 1, over 16) of each inner pixel, opaque, written
// at that pixel; the outermost rows and columns are not written.
std::shared_ptr<engine::Texture2D> SetSoft(const engine::Texture2D& texture);
// The 3 × 3 sharpening (-1 around, 9 in the centre) of each inner pixel, clamped to 0..1,
// opaque, written at that pixel; the outermost rows and columns are not written.
std::shared_ptr<engine::Texture2D> SetSharp(const engine::Texture2D& texture);
// Each channel = min(1, |P(x, y) - P(x + 1, y + 1) + 0.5|), opaque, for every pixel but those of
// the last row and column.
std::shared_ptr<engine::Texture2D> SetRelief(const engine::Texture2D& texture);

}  // namespace game::TextureUtility

namespace game::TransparencyCapture {

// The camera's view of the rectangle (screen pixels; width and height truncated) as a picture
// with transparency: rendered once on opaque black and once on opaque white, each pixel's alpha
// is what the two renders tell apart. The camera's clear mode and background colour are put
// back afterwards. Null (logged) when there is no render pipeline.
std::shared_ptr<engine::Texture2D> Capture(const engine::Rect& rect, engine::Camera& camera);
// The rectangle of the screen as last drawn, in a new picture of the rectangle's size (the part
// outside the screen reads as the nearest edge pixel). Null (logged) without a render pipeline.
std::shared_ptr<engine::Texture2D> CaptureView(const engine::Rect& rect);
// The black render's colour with alpha GetAlpha(black red, white red), or alpha 0 when that is
// below 0.01.
engine::Color GetColor(const engine::Color& onBlack, const engine::Color& onWhite);
// onBlack + 1 - onWhite: what covers a pixel looks the same on both backgrounds.
float GetAlpha(float onBlack, float onWhite);

}  // namespace game::TransparencyCapture

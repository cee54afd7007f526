/*
 * Makes new pictures out of existing ones or out of the screen. A filter reads its input through a
 * PixelGrid, writes into a PixelWriter over a blank Copy and hands the picture over with Finish,
 * so what it writes never feeds back into what it reads. PerPixel and ConvolveInner hold the loops
 * that several filters share. The capture half renders a camera twice, reads the screen after each
 * render through CaptureView, and works out transparency from the difference between the two
 * pictures.
 */
#include "framework/util/UtilImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"

namespace game::TextureUtility {

namespace {

using engine::Color;
using engine::Texture2D;

// The input's pixels as floats, bottom row first, so the filters read each pixel once.
class PixelGrid {
public:
    // The pixels are copied here, so later changes to the texture do not show in the grid.
    explicit PixelGrid(const Texture2D& texture) : width_(texture.width()), height_(texture.height()) {
        auto bytes = texture.GetPixels32();
        pixels_.reserve(bytes.size());
        for (const auto& c : bytes) pixels_.push_back(engine::ToColor(c));
    }
    int width() const { return width_; }
    int height() const { return height_; }
    // Clamped to the picture, as texture reads are.
    const Color& at(int x, int y) const {
        // The picture must hold at least one pixel, because std::clamp needs an upper bound that
        // is not below the lower one. The filters' loops do not run for an empty picture, so they
        // never get here with one.
        x = std::clamp(x, 0, width_ - 1);
        y = std::clamp(y, 0, height_ - 1);
        return pixels_[static_cast<std::size_t>(y) * width_ + x];
    }

private:
    int width_;
    int height_;
    // Row after row: pixel (x, y) is at y * width_ + x.
    std::vector<Color> pixels_;
};

// The blank copy's pixels, written by a filter and handed back in one go.
class PixelWriter {
public:
    // Starts from the target's own pixels, so positions that a filter does not set keep what the
    // target held.
    explicit PixelWriter(std::shared_ptr<Texture2D> target) : target_(std::move(target)), pixels_(target_->GetPixels32()) {}
    void Set(int x, int y, const Color& c) {
        // Unlike PixelGrid::at, nothing is clamped here: x and y must lie inside the picture.
        pixels_[static_cast<std::size_t>(y) * target_->width() + x] = engine::ToColor32(c);
    }
    // To be called once, as the last step: it moves the target out to the caller, and Set reads
    // the width through that pointer.
    std::shared_ptr<Texture2D> Finish() {
        target_->SetPixels32(pixels_);
        target_->Apply();
        return std::move(target_);
    }

private:
    // Must stay declared ahead of pixels_, whose initialiser reads through it.
    std::shared_ptr<Texture2D> target_;
    std::vector<engine::Color32> pixels_;
};

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// The 3 × 3 weighted sum around (x, y), over `divisor`.
Color Convolve(const PixelGrid& in, int x, int y, const int (&weights)[3][3], float divisor) {
    float r = 0, g = 0, b = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Color& p = in.at(x + dx, y + dy);
            // Rows of the weight table run top to bottom; y grows upward.
            const float w = static_cast<float>(weights[1 - dy][dx + 1]);
            r += w * p.r;
            g += w * p.g;
            b += w * p.b;
        }
    // Clamped only after the whole sum, as it can leave 0..1 on either side: with the sharpening
    // weights a white pixel among black ones gives 9, cut to 1, and a black one among white gives
    // -8, raised to 0. Alpha is not summed; the result is opaque.
    return {Clamp01(r / divisor), Clamp01(g / divisor), Clamp01(b / divisor), 1.f};
}

// Each inner pixel takes the convolution centred on it. Only pixels with a whole neighbourhood
// are written, each at its own place, so the picture does not shift by a pixel.
std::shared_ptr<Texture2D> ConvolveInner(const Texture2D& texture, const int (&weights)[3][3], float divisor) {
    // A picture with fewer than three columns or rows has no inner pixel and comes back as the
    // blank copy.
    PixelGrid in(texture);
    PixelWriter out(Copy(texture));
    for (int x = 1; x < in.width() - 1; ++x)
        for (int y = 1; y < in.height() - 1; ++y) out.Set(x, y, Convolve(in, x, y, weights, divisor));
    return out.Finish();
}

// Applies rule, which turns one input colour into one output colour, to the whole picture, edges
// included, so nothing of the blank copy remains.
template <class F>
std::shared_ptr<Texture2D> PerPixel(const Texture2D& texture, F&& rule) {
    PixelGrid in(texture);
    PixelWriter out(Copy(texture));
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) out.Set(x, y, rule(in.at(x, y)));
    return out.Finish();
}

}  // namespace

std::shared_ptr<Texture2D> ScaleTextureBilinear(const Texture2D& texture, float scaleFactor) {
    // The isfinite test also catches NaN, for which scaleFactor <= 0 would be false.
    if (!std::isfinite(scaleFactor) || scaleFactor <= 0.f) {
        engine::LogError(fmt::format("[TextureUtility.ScaleTextureBilinear] scale factor {} is not positive", scaleFactor));
        return nullptr;
    }
    const int w = texture.width();
    const int h = texture.height();
    // In float, as the sizes have always been computed: 10 × 0.1f is exactly 1 then.
    const float scaledW = std::ceil(static_cast<float>(w) * scaleFactor);
    const float scaledH = std::ceil(static_cast<float>(h) * scaleFactor);
    // Compared while still float, because converting a value too large for int would be undefined.
    if (scaledW > Texture2D::kMaxSize || scaledH > Texture2D::kMaxSize) {
        engine::LogError(fmt::format("[TextureUtility.ScaleTextureBilinear] {} x {} scaled by {} is too large", w, h,
                                     scaleFactor));
        return nullptr;
    }
    const int newW = static_cast<int>(scaledW);
    const int newH = static_cast<int>(scaledH);
    auto result = std::make_shared<Texture2D>(newW, newH);
    if (w == 0 || h == 0) return result;

    PixelGrid in(texture);
    std::vector<engine::Color32> pixels(static_cast<std::size_t>(newW) * newH);
    const float inverse = 1.f / scaleFactor;
    for (int y = 0; y < newH; ++y) {
        const float v = inverse * static_cast<float>(y);
        // Sizes are rounded up, so samples may fall beyond the last row's position. Height 3 at
        // factor 2 gives 6 rows; row 5 samples v = 2.5, so y0 and y1 are both 2, and fy = 0.5
        // merely mixes that row with itself.
        const int y0 = std::min(static_cast<int>(std::floor(v)), h - 1);
        const int y1 = std::min(y0 + 1, h - 1);
        const float fy = v - static_cast<float>(y0);
        for (int x = 0; x < newW; ++x) {
            const float u = inverse * static_cast<float>(x);
            const int x0 = std::min(static_cast<int>(std::floor(u)), w - 1);
            const int x1 = std::min(x0 + 1, w - 1);
            const float fx = u - static_cast<float>(x0);
            const Color& p00 = in.at(x0, y0);
            const Color& p10 = in.at(x1, y0);
            const Color& p01 = in.at(x0, y1);
            const Color& p11 = in.at(x1, y1);
            // The four weights add up to 1, so an even area keeps its colour. With fx = 0.25 and
            // fy = 0.5 they are 0.375, 0.125, 0.375 and 0.125.
            const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
            // Taking the channel as a member pointer lets one formula serve red, green, blue and
            // alpha.
            auto mix = [&](float Color::*channel) {
                return Clamp01(w00 * (p00.*channel) + w10 * (p10.*channel) + w01 * (p01.*channel) + w11 * (p11.*channel));
            };
            pixels[static_cast<std::size_t>(y) * newW + x] =
                engine::ToColor32({mix(&Color::r), mix(&Color::g), mix(&Color::b), mix(&Color::a)});
        }
    }
    result->SetPixels32(pixels);
    return result;
}

std::shared_ptr<Texture2D> ClipAlphaEdge(const Texture2D& texture) {
    const int w = texture.width();
    const int h = texture.height();
    // Opaque here means any alpha above 0, so the faintest edge pixel still counts.
    auto opaque = [&](int x, int y) { return texture.GetPixel32(x, y).a != 0; };
    auto columnHas = [&](int x) {
        for (int y = 0; y < h; ++y)
            if (opaque(x, y)) return true;
        return false;
    };
    auto rowHas = [&](int y) {
        for (int x = 0; x < w; ++x)
            if (opaque(x, y)) return true;
        return false;
    };
    // These bounds span the whole picture and stay as they are when no pixel qualifies, which
    // makes the copy below a full-size one.
    int left = 0, right = w - 1, bottom = 0, top = h - 1;
    bool any = false;
    for (int x = 0; x < w; ++x)
        if (columnHas(x)) {
            left = x;
            any = true;
            break;
        }
    // One column with such a pixel proves that the other three scans will find theirs, so they
    // need no flag. Each walks inward from its own edge and stops at the first hit.
    if (any) {
        for (int x = w - 1; x >= 0; --x)
            if (columnHas(x)) {
                right = x;
                break;
            }
        for (int y = 0; y < h; ++y)
            if (rowHas(y)) {
                bottom = y;
                break;
            }
        for (int y = h - 1; y >= 0; --y)
            if (rowHas(y)) {
                top = y;
                break;
            }
    }
    // Both bounds are inclusive, hence the + 1: left 3 and right 7 make 5 columns.
    const int newW = any ? right - left + 1 : w;
    const int newH = any ? top - bottom + 1 : h;
    auto result = std::make_shared<Texture2D>(newW, newH);
    std::vector<engine::Color32> pixels;
    pixels.reserve(static_cast<std::size_t>(newW) * newH);
    for (int y = 0; y < newH; ++y)
        for (int x = 0; x < newW; ++x) pixels.push_back(texture.GetPixel32(left + x, bottom + y));
    result->SetPixels32(pixels);
    result->Apply();
    return result;
}

Texture2D& ClipWhite(Texture2D& texture) {
    auto pixels = texture.GetPixels32();
    for (auto& p : pixels) {
        const Color c = engine::ToColor(p);
        const float dr = c.r - 1, dg = c.g - 1, db = c.b - 1, da = c.a - 1;
        // The squared distance to opaque white. One byte step in a single channel is 1/255, about
        // 0.000015 squared and far above the limit, so only pixels with all four bytes at 255
        // match.
        if (dr * dr + dg * dg + db * db + da * da < 1e-10f) p = engine::Color32{0, 0, 0, 0};
    }
    texture.SetPixels32(pixels);
    texture.Apply();
    return texture;
}

std::shared_ptr<Texture2D> Copy(const Texture2D& texture) {
    return std::make_shared<Texture2D>(texture.width(), texture.height(), texture.format());
}

std::shared_ptr<Texture2D> SetSepia(const Texture2D& texture) {
    return PerPixel(texture, [](const Color& p) {
        // The weights add up to 1, so white gives grey 1 and becomes (1, 0.95, 0.82).
        const float grey = 0.299f * p.r + 0.587f * p.g + 0.114f * p.b;
        return Color(grey, 0.95f * grey, 0.82f * grey, p.a);
    });
}

std::shared_ptr<Texture2D> SetGrayscale(const Texture2D& texture) {
    return PerPixel(texture, [](const Color& p) {
        const float grey = (p.r + p.g + p.b) / 3.f;
        return Color(grey, grey, grey, 1.f);
    });
}

std::shared_ptr<Texture2D> SetNegative(const Texture2D& texture) {
    return PerPixel(texture, [](const Color& p) { return Color(1 - p.r, 1 - p.g, 1 - p.b, 1.f); });
}

std::shared_ptr<Texture2D> SetPixelate(const Texture2D& texture, int size) {
    if (size < 1) {
        engine::LogError(fmt::format("[TextureUtility.SetPixelate] block size {} is below 1", size));
        return nullptr;
    }
    PixelGrid in(texture);
    PixelWriter out(Copy(texture));
    const int w = in.width(), h = in.height();
    for (int bx = 0; bx < w; bx += size)
        for (int by = 0; by < h; by += size) {
            // With size 4 the block at column 8 samples column 10; in a picture 10 wide that is
            // clamped to 9. The sample is taken once and fills the block.
            const Color sample = in.at(std::min(bx + size / 2, w - 1), std::min(by + size / 2, h - 1));
            for (int x = bx; x < std::min(bx + size, w); ++x)
                for (int y = by; y < std::min(by + size, h); ++y) out.Set(x, y, sample);
        }
    return out.Finish();
}

std::shared_ptr<Texture2D> SetFoggy(const Texture2D& texture, engine::Random& random) {
    PixelGrid in(texture);
    PixelWriter out(Copy(texture));
    const int w = in.width(), h = in.height();
    for (int x = 1; x < w - 1; ++x)
        for (int y = 1; y < h - 1; ++y) {
            // k lies in 0..18 and serves both axes, so the sample is on the diagonal. There is one
            // draw per inner pixel, column by column; another loop order would give a different
            // picture from the same random sequence.
            const int k = random.Range(0, 123456) % 19;
            out.Set(x, y, in.at(std::min(x + k, w - 1), std::min(y + k, h - 1)));
        }
    return out.Finish();
}

std::shared_ptr<Texture2D> SetSoft(const Texture2D& texture) {
    // The weights add up to 16, the divisor passed below, so an even area keeps its brightness.
    static constexpr int kGauss[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    return ConvolveInner(texture, kGauss, 16.f);
}

std::shared_ptr<Texture2D> SetSharp(const Texture2D& texture) {
    // These add up to 1: an even area of 0.4 gives 9 * 0.4 - 8 * 0.4 = 0.4 and stays unchanged,
    // while differences from the neighbours are enlarged.
    static constexpr int kLaplace[3][3] = {{-1, -1, -1}, {-1, 9, -1}, {-1, -1, -1}};
    return ConvolveInner(texture, kLaplace, 1.f);
}

std::shared_ptr<Texture2D> SetRelief(const Texture2D& texture) {
    PixelGrid in(texture);
    PixelWriter out(Copy(texture));
    for (int x = 0; x < in.width() - 1; ++x)
        for (int y = 0; y < in.height() - 1; ++y) {
            const Color& a = in.at(x, y);
            const Color& b = in.at(x + 1, y + 1);
            // Equal pixels give the middle grey 0.5. A negative result is folded back, not cut to
            // 0: 0.2 against 0.9 gives -0.2 and so 0.2.
            auto emboss = [](float p, float q) { return std::min(1.f, std::fabs(p - q + 0.5f)); };
            out.Set(x, y, Color(emboss(a.r, b.r), emboss(a.g, b.g), emboss(a.b, b.b), 1.f));
        }
    return out.Finish();
}

}  // namespace game::TextureUtility

namespace game::TransparencyCapture {

namespace {

// Alpha counts too: an opaque black pixel sums to 1 and is not clear.
bool IsClear(const engine::Color& c) { return c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a < 1e-10f; }

// Renders the camera on an opaque background of `background` and reads the rectangle back.
std::shared_ptr<engine::Texture2D> RenderOn(const engine::Rect& rect, engine::Camera& camera,
                                            const engine::Color& background) {
    // Leaves the new background on the camera; Capture puts the old one back. The render must come
    // before CaptureView, which reads the screen as last drawn.
    camera.backgroundColor = background;
    if (!camera.Render()) return nullptr;
    return CaptureView(rect);
}

}  // namespace

std::shared_ptr<engine::Texture2D> CaptureView(const engine::Rect& rect) {
    auto* pipeline = engine::RenderPipeline::Current();
    if (!pipeline) {
        engine::LogError("[TransparencyCapture.CaptureView] no render pipeline");
        return nullptr;
    }
    engine::Texture2D screen;
    if (!pipeline->backend().ReadPixels(nullptr, screen)) {
        engine::LogError("[TransparencyCapture.CaptureView] the screen could not be read");
        return nullptr;
    }
    // A negative width or height becomes 0 and gives an empty picture.
    const int w = std::clamp(static_cast<int>(rect.width), 0, engine::Texture2D::kMaxSize);
    const int h = std::clamp(static_cast<int>(rect.height), 0, engine::Texture2D::kMaxSize);
    const int x0 = static_cast<int>(rect.x);
    const int y0 = static_cast<int>(rect.y);
    auto result = std::make_shared<engine::Texture2D>(w, h);
    if (screen.width() == 0 || screen.height() == 0) return result;
    std::vector<engine::Color32> pixels;
    pixels.reserve(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(screen.GetPixel32(x0 + x, y0 + y));
    result->SetPixels32(pixels);
    return result;
}

// Under ordinary blending a colour c of alpha a shows as c * a on black and c * a + 1 - a on
// white, so the formula leaves a. For c = 0.5 and a = 0.4 the renders hold 0.2 and 0.8, and 0.2 +
// 1 - 0.8 = 0.4.
float GetAlpha(float onBlack, float onWhite) { return onBlack + 1.f - onWhite; }

engine::Color GetColor(const engine::Color& onBlack, const engine::Color& onWhite) {
    // Red alone is enough, because black and white differ by the same amount in each channel.
    float alpha = GetAlpha(onBlack.r, onWhite.r);
    if (alpha < 0.01f) alpha = 0.f;
    return {onBlack.r, onBlack.g, onBlack.b, alpha};
}

std::shared_ptr<engine::Texture2D> Capture(const engine::Rect& rect, engine::Camera& camera) {
    const auto clearFlags = camera.clearFlags;
    const auto background = camera.backgroundColor;
    // Without a solid background the set colour might not show, and the two renders would have
    // nothing to tell them apart.
    camera.clearFlags = engine::CameraClearFlags::SolidColor;
    auto onBlack = RenderOn(rect, camera, engine::Color::Black());
    auto onWhite = onBlack ? RenderOn(rect, camera, engine::Color::White()) : nullptr;
    // Restored ahead of the null check, so that a failed render also leaves the camera as it was
    // found.
    camera.backgroundColor = background;
    camera.clearFlags = clearFlags;
    if (!onBlack || !onWhite) return nullptr;

    auto white = onWhite->GetPixels32();
    for (std::size_t i = 0; i < white.size(); ++i) {
        // Turns the row-by-row index back into a position: at width 100, index 250 is column 50 of
        // row 2.
        const int x = static_cast<int>(i % onWhite->width());
        const int y = static_cast<int>(i / onWhite->width());
        const engine::Color black = onBlack->GetPixel(x, y);
        if (IsClear(black)) continue;
        white[i] = engine::ToColor32(GetColor(black, engine::ToColor(white[i])));
    }
    onWhite->SetPixels32(white);
    onWhite->Apply();
    return onWhite;
}

}  // namespace game::TransparencyCapture

// The loading tips' pictures ("Tip<n>" of "share/runtime", n the last part of a chapter's tip id):
// a joint drawn flat on paper, one kind of joint a picture, so the loading page shows the craft
// the tip speaks of, on a card with rounded corners. The shapes are rectangles of side grain in
// two woods.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Generators.h"

namespace assetgen {

namespace {

constexpr int kSize = 256;
constexpr float kCornerRadius = 24;
constexpr Rgba kPaper{0.95f, 0.90f, 0.80f, 1};
constexpr Rgba kLight{0.86f, 0.68f, 0.44f, 1};
constexpr Rgba kDark{0.58f, 0.38f, 0.22f, 1};
constexpr Rgba kLine{0.36f, 0.23f, 0.12f, 1};

struct Box {
    int x0, y0, x1, y1;
    const Rgba* wood;
};

void FillBox(Canvas& canvas, const Box& box) {
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const bool edge = x - box.x0 < 3 || box.x1 - 1 - x < 3 || y - box.y0 < 3 || box.y1 - 1 - y < 3;
            // Fine grain lines along the piece's longer side.
            const bool along = box.x1 - box.x0 >= box.y1 - box.y0;
            const bool grain = ((along ? y : x) % 9) == 0;
            canvas.at(x, y) = edge ? kLine : (grain ? Over(*box.wood, kLine, 0.18f) : *box.wood);
        }
}

// 1: a through mortise and tenon; 2: an end half lap; 3: a bridle joint; 4: a box joint (two
// fingers of one board between those of the other); 5: a cogged joint (the joist notched over
// the cog the plate keeps); 6: a keyed through tenon (the tenon out through the post, a key
// through its end). Later boxes are drawn over earlier ones.
const std::vector<std::vector<Box>> kJoints{
    {{40, 100, 150, 156, &kLight}, {150, 40, 206, 216, &kDark}, {150, 114, 206, 142, &kLight}},
    {{40, 100, 170, 156, &kLight}, {130, 128, 216, 156, &kDark}, {130, 100, 170, 128, &kLight}},
    {{40, 110, 160, 146, &kLight}, {150, 60, 216, 110, &kDark}, {150, 146, 216, 196, &kDark}},
    {{150, 40, 206, 216, &kDark}, {40, 72, 150, 184, &kLight}, {150, 72, 206, 100, &kLight}, {150, 128, 206, 156, &kLight}},
    {{40, 140, 216, 196, &kDark}, {100, 60, 156, 168, &kLight}, {120, 140, 136, 168, &kDark}},
    {{110, 40, 150, 216, &kDark}, {30, 110, 110, 146, &kLight}, {110, 116, 196, 140, &kLight}, {166, 96, 180, 160, &kDark}},
};

// 7: a through dovetail: the tail board stands on the end of the pin board, its tail flaring out
// through the pin board's thickness to its far face, where its end grain shows between the pins.
void DrawDovetail(Canvas& canvas) {
    FillBox(canvas, {78, 34, 178, 150, &kLight});
    FillBox(canvas, {30, 150, 226, 206, &kDark});
    // The tail is of one piece with its board: drawn from a little above the pin board, so that
    // the board's lower edge does not cross the tail's root.
    constexpr float kTop = 147, kRoot = 150, kBottom = 206, kRootLeft = 103, kRootRight = 153, kFlare = 25;
    const float slope = kFlare / (kBottom - kRoot);
    const float across = 1 / std::sqrt(1 + slope * slope);  // the perpendicular share of a horizontal step
    for (int y = static_cast<int>(kTop); y < static_cast<int>(kBottom); ++y)
        for (int x = 0; x < kSize; ++x) {
            const float px = x + 0.5f, spread = std::max(0.f, y + 0.5f - kRoot) * slope;
            const float left = kRootLeft - spread, right = kRootRight + spread;
            if (px < left || px > right) continue;
            const bool edge = (px - left) * across < 3 || (right - px) * across < 3 || kBottom - 1 - y < 3;
            const bool grain = x % 9 == 0;
            canvas.at(x, y) = edge ? kLine : (grain ? Over(kLight, kLine, 0.18f) : kLight);
        }
}

// 8: a mitred frame corner: the rail and the stile meet on a line from the outer corner to the
// inner one, each piece's grain running along its own length up to that line.
void DrawMitre(Canvas& canvas) {
    constexpr int kFrom = 40, kInner = 150, kOuter = 206;
    for (int y = kFrom; y < kOuter; ++y)
        for (int x = kFrom; x < kOuter; ++x) {
            const bool rail = y >= kInner && (x < kInner || y > x), stile = x >= kInner && (y < kInner || x >= y);
            if (!rail && !stile) continue;
            // The mitre is inked as wide as the edges, measured across the diagonal.
            const bool onMitre = x >= kInner && y >= kInner && std::abs(x - y) * 0.7071f < 1.5f;
            const bool edge = onMitre || kOuter - 1 - x < 3 || kOuter - 1 - y < 3 || (rail && (x - kFrom < 3 || y - kInner < 3)) ||
                              (stile && (y - kFrom < 3 || x - kInner < 3));
            const Rgba& wood = rail ? kLight : kDark;
            const bool grain = (rail ? y : x) % 9 == 0;
            canvas.at(x, y) = edge ? kLine : (grain ? Over(wood, kLine, 0.18f) : wood);
        }
}

// The joints that are not rectangles alone, each drawn by a function of its own; their pictures
// are numbered on after the boxes'.
const std::vector<void (*)(Canvas&)> kDrawnJoints{DrawDovetail, DrawMitre};

// The card: paper inside a rounded square, clear outside it, its edge smoothed over a pixel.
void FillCard(Canvas& canvas) {
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float half = kSize / 2.f;
            const float qx = std::abs(x + 0.5f - half) - (half - kCornerRadius);
            const float qy = std::abs(y + 0.5f - half) - (half - kCornerRadius);
            const float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) -
                                  kCornerRadius;
            Rgba paper = kPaper;
            paper.a = std::clamp(0.5f - outside, 0.f, 1.f);
            canvas.at(x, y) = paper;
        }
}

}  // namespace

bool GenerateTipPictures(const std::filesystem::path& bundleDir, BundleListing& listing) {
    for (std::size_t i = 0; i < kJoints.size() + kDrawnJoints.size(); ++i) {
        Canvas canvas(kSize, kSize);
        FillCard(canvas);
        if (i < kJoints.size())
            for (const Box& box : kJoints[i]) FillBox(canvas, box);
        else
            kDrawnJoints[i - kJoints.size()](canvas);
        const std::string name = "Tip" + std::to_string(i + 1);
        const std::string file = "ui/tips/" + name + ".png";
        if (!canvas.WritePng(bundleDir / file)) return false;
        listing.Add(name, "Sprite", file, {{"ppu", 100}});
    }
    return true;
}

}  // namespace assetgen

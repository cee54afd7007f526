// The OpenGL backend against pictures whose every pixel is known: flat colours, exact line
// widths, 2D quads, blending, caches.
#include <gtest/gtest.h>

#include "GlFixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"

namespace {

using engine::Camera;
using engine::Color;
using engine::Color32;
using engine::GameObject;
using engine::Material;
using engine::Ref;
using engine::RenderTexture;
using engine::Texture2D;
using engine::Vector3;

// Each call makes its own material, so a test can change one box's queue, blend mode or depth test
// without touching another's.
std::shared_ptr<Material> Flat(const Color& c) {
    auto m = std::make_shared<Material>("Unlit");
    m->SetColor("_Color", c);
    return m;
}

// Every test here counts pixels by hand. In a PixelCamera picture a world point (x, y) lands on
// pixel (w/2 + x, h/2 + y), and a box of even size ends exactly on pixel borders.
class GlFlat : public render_test::GlFixture {
protected:
    // An orthographic camera over a target where one world unit is one pixel, centred on the
    // origin, looking along +Z.
    Ref<Camera> PixelCamera(const std::string& name, int w, int h, const Color& background) {
        auto cam = MakeCamera(name, {0, 0, -10});
        cam->orthographic = true;
        // The orthographic size is half the view's height, so h world units span h rows: with h =
        // 48 it is 24, and world y 12 lands on row 36.
        cam->orthographicSize = static_cast<float>(h) / 2;
        cam->backgroundColor = background;
        // Each camera gets a target of its own, with depth bits for the tests on overlapping
        // boxes. A test that wants two cameras in one picture has to share the target itself.
        cam->targetTexture = std::make_shared<RenderTexture>(w, h, 24);
        return cam;
    }
    Ref<engine::MeshRenderer> Box(const std::string& name, Vector3 centre, Vector3 size, std::shared_ptr<Material> m) {
        auto r = MakeCube(name, centre, 0, std::move(m));
        // The cube has sides of one unit, so the scale is the box's size in pixels.
        r->transform().SetLocalScale(size);
        return r;
    }
};

TEST_F(GlFlat, FlatColoursReadBackExactlyWithRowZeroAtTheBottom) {
    auto cam = PixelCamera("Cam", 64, 48, {0.2f, 0.4f, 0.6f, 1});
    Box("Red", {16, 12, 0}, {8, 8, 8}, Flat({1, 0, 0, 1}));      // up and right of the centre
    Box("Green", {-16, -12, 0}, {8, 8, 8}, Flat({0, 1, 0, 1}));  // down and left
    auto shot = Shoot(*cam);
    ASSERT_EQ(shot->width(), 64);
    ASSERT_EQ(shot->height(), 48);
    // The background's channels times 255 are whole numbers (0.2 gives 51, 0.4 gives 102, 0.6
    // gives 153), so an exact comparison needs no allowance for rounding.
    const Color32 bg{51, 102, 153, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
    // The probes sit on both sides of the box edges: 44 and 51 are the red box's first and last
    // columns, 43 and 52 the background next to them, so a shift of a single pixel fails.
    struct Probe {
        int x, y;
        Color32 expect;
    };
    // The red box covers pixels 44..51 × 32..39, the green one 12..19 × 8..15.
    for (auto p : {Probe{48, 36, red}, Probe{44, 32, red}, Probe{51, 39, red}, Probe{43, 36, bg}, Probe{52, 36, bg},
                   Probe{48, 31, bg}, Probe{48, 40, bg}, Probe{16, 12, green}, Probe{12, 8, green}, Probe{19, 15, green},
                   Probe{0, 0, bg}, Probe{63, 47, bg}, Probe{32, 24, bg}}) {
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(shot->GetPixel32(p.x, p.y), p.expect);
    }
}

TEST_F(GlFlat, NormalMapsTiltTowardTheirTextureAxes) {
    // Faces toward the camera with u along +X and v along +Y (the cube's -Z face), lit from the
    // upper right, in front: a normal tilted toward +u or +v faces the light more than a flat
    // one, toward -u or -v less. This pins the tangent frame's orientation in our frame.
    auto cam = PixelCamera("Cam", 60, 12, {0, 0, 0, 1});
    auto sun = GameObject::Create("Sun")->AddComponent<engine::Light>();
    // The light travels along (-1, -1, 1.4), so the cosine on a flat face is 1.4 / 1.99 = 0.70. A
    // tilt of 0.5 toward +u makes it 1.9 / 2.22 = 0.85, and toward -u 0.9 / 2.22 = 0.40.
    sun->transform().SetRotation(engine::math::LookRotation(glm::normalize(Vector3(-1, -1, 1.4f))));
    // With no ambient light the faces differ by the sun's share alone.
    engine::RenderSettings::SetAmbientLight(Color::Black());
    struct Tilt {
        const char* name;
        float x, y;
    };
    const Tilt tilts[] = {{"flat", 0, 0}, {"+u", 0.5f, 0}, {"-u", -0.5f, 0}, {"+v", 0, 0.5f}, {"-v", 0, -0.5f}};
    for (int i = 0; i < 5; ++i) {
        auto m = std::make_shared<Material>("Wood");
        m->SetFloat("_Roughness", 1.f);
        // The normal is in the face's own frame, with z pointing out of it. Its components run
        // from -1 to 1 and are stored as n * 0.5 + 0.5; all four texels are equal, so filtering
        // cannot change the tilt.
        Vector3 n = glm::normalize(Vector3(tilts[i].x, tilts[i].y, 1));
        auto map = std::make_shared<Texture2D>(2, 2);
        for (int p = 0; p < 4; ++p)
            map->SetPixel(p % 2, p / 2, Color(n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f, 1));
        map->Apply();
        m->SetTexture("_BumpMap", map);
        // The centres -24, -12, 0, 12 and 24 land on columns 6, 18, 30, 42 and 54 of the 60, which
        // is where the loop below samples. Boxes 10 wide leave a gap of two columns between
        // neighbours.
        Box(tilts[i].name, {-24.f + 12.f * static_cast<float>(i), 0, 0}, {10, 10, 1}, m);
    }
    auto shot = Shoot(*cam);
    int lum[5];
    for (int i = 0; i < 5; ++i) lum[i] = shot->GetPixel32(6 + 12 * i, 6).r;
    // The indices follow the order of the tilts table, with the flat face at 0. The margin of 10
    // levels keeps rounding from deciding the result.
    EXPECT_GT(lum[1], lum[0] + 10);
    EXPECT_LT(lum[2], lum[0] - 10);
    EXPECT_GT(lum[3], lum[0] + 10);
    EXPECT_LT(lum[4], lum[0] - 10);
}

TEST_F(GlFlat, ScreenAtALowerRenderScaleIsStretchedToTheFullSize) {
    auto& window = *render_test::GlContext::Shared().window;
    const engine::Vector2Int size = window.drawableSize();
    // The frame goes to the window and is read back from there, so the screen size must be what
    // the window really has, which need not be the 64 x 64 it was asked for.
    pipeline->SetScreenSize(size.x, size.y);
    engine::RenderScale::Set(0.5f);
    auto cam = MakeCamera("Screen", {0, 0, -10});
    cam->orthographic = true;
    cam->orthographicSize = static_cast<float>(size.y) / 2;
    cam->backgroundColor = {0, 0, 1, 1};
    // Centred a quarter of the width to the right and half the width wide, the box fills exactly
    // the right half: on a 64 pixel screen, columns 32 to 63.
    Box("Right", {static_cast<float>(size.x) / 4, 0, 0}, {static_cast<float>(size.x) / 2, static_cast<float>(size.y), 1},
        Flat({1, 0, 0, 1}));
    // Starts false, so the test also fails when the overlay pass is not run at all.
    bool overlaid = false;
    pipeline->SetOverlayPass([&](engine::RenderBackend& b, int w, int h) {
        // The overlay draws at the full resolution, over the stretched scene.
        b.DrawQuad(engine::UiQuad::FromRect({0, 0, 1, 1}, {0, 1, 0, 1}));
        overlaid = w == size.x && h == size.y;
    });
    pipeline->RenderFrame(*world);
    Texture2D shot;
    ASSERT_TRUE(gl->ReadPixels(nullptr, shot));
    ASSERT_EQ(shot.width(), size.x);
    EXPECT_TRUE(overlaid);
    // The overlay's quad is a single pixel. Had it been drawn at half scale and then stretched, it
    // would have covered (1, 1) too, which must still be blue.
    EXPECT_EQ(shot.GetPixel32(0, 0), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(shot.GetPixel32(1, 1), (Color32{0, 0, 255, 255}));
    // Sampled in the middle of each half, away from the seam, where stretching may mix the two
    // colours.
    EXPECT_EQ(shot.GetPixel32(size.x / 4, size.y / 2), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(shot.GetPixel32(size.x * 3 / 4, size.y / 2), (Color32{255, 0, 0, 255}));
}

TEST_F(GlFlat, AFrameWithoutACameraStartsFromAClearedScreen) {
    auto& window = *render_test::GlContext::Shared().window;
    const engine::Vector2Int size = window.drawableSize();
    pipeline->SetScreenSize(size.x, size.y);
    // A frame whose interface covers the corner, then one that draws nothing there: nothing of
    // the first may stay on screen (a closed dialog left as a ghost).
    bool drawQuad = true;
    // The pass captures the flag by reference, so the same pass stays set for both frames and only
    // what it draws changes.
    pipeline->SetOverlayPass([&](engine::RenderBackend& b, int, int) {
        if (drawQuad) b.DrawQuad(engine::UiQuad::FromRect({0, 0, 8, 8}, {1, 1, 1, 1}));
    });
    Texture2D shot;
    pipeline->RenderFrame(*world);
    ASSERT_TRUE(gl->ReadPixels(nullptr, shot));
    // Shows that the quad really reaches this pixel; without it the check after the second frame
    // would prove nothing.
    EXPECT_EQ(shot.GetPixel32(2, 2), (Color32{255, 255, 255, 255}));
    drawQuad = false;
    pipeline->RenderFrame(*world);
    ASSERT_TRUE(gl->ReadPixels(nullptr, shot));
    EXPECT_EQ(shot.GetPixel32(2, 2), (Color32{0, 0, 0, 255}));
}

TEST_F(GlFlat, ViewportRectClearsAndDrawsOnlyItsPart) {
    auto left = PixelCamera("Full", 40, 20, {0, 0, 0, 1});
    auto right = PixelCamera("Right", 40, 20, {0, 0, 1, 1});
    // Both cameras draw into one picture; the target PixelCamera made for the second is dropped
    // here.
    right->targetTexture = left->targetTexture;
    // Puts this camera after the full one, whose clear would otherwise wipe the right half.
    right->depth = 1;
    // The rect is in fractions of the target: 0.5 of 40 columns starts at column 20, so 19 must
    // keep the first camera's black and 20 must be blue.
    right->rect = {0.5f, 0, 0.5f, 1};
    // No layer is drawn, so whatever this camera leaves in the picture is its clear colour.
    right->cullingMask = 0;
    pipeline->RenderFrame(*world);
    Texture2D shot;
    ASSERT_TRUE(left->targetTexture->ReadPixels(shot));
    EXPECT_EQ(shot.GetPixel32(19, 10), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(shot.GetPixel32(20, 10), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(shot.GetPixel32(39, 0), (Color32{0, 0, 255, 255}));
}

TEST_F(GlFlat, DepthHidesWhatIsBehindWhateverTheDrawOrder) {
    auto cam = PixelCamera("Cam", 16, 16, {0, 0, 0, 1});
    Box("Front", {0, 0, 0}, {8, 8, 1}, Flat({1, 0, 0, 1}));
    // The camera looks along +Z, so the larger z is farther away. The front box covers columns 4
    // to 11 and this one 6 to 13: they overlap at column 8, and 13 is the back box's last column.
    Box("Back", {2, 0, 3}, {8, 8, 1}, Flat({0, 0, 1, 1}));
    auto shot = Shoot(*cam);
    EXPECT_EQ(shot->GetPixel32(8, 8), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(shot->GetPixel32(13, 8), (Color32{0, 0, 255, 255}));  // only the back box reaches here
}

// A material with "_ZTest" 8 is drawn through what stands in front of it (a hint's blinking
// cell inside the block); 4, the usual test, is hidden as any other.
TEST_F(GlFlat, AMaterialThatTestsAlwaysIsDrawnThroughWhatIsInFront) {
    auto cam = PixelCamera("Cam", 16, 16, {0, 0, 0, 1});
    Box("Front", {0, 0, 0}, {8, 8, 1}, Flat({1, 0, 0, 1}));
    auto through = Flat({0, 1, 0, 1});
    // Drawn earlier, its pixels would be painted over by the front box, which is nearer and passes
    // its own test.
    through->renderQueue = Material::kGeometryQueue + 50;  // after the front box
    through->SetInt("_ZTest", 8);
    // This box covers columns 6 to 9 inside the front one's 4 to 11, so (8, 8) shows which of the
    // two won and (5, 8) is front box alone.
    Box("Behind", {0, 0, 3}, {4, 4, 1}, through);
    auto shot = Shoot(*cam);
    EXPECT_EQ(shot->GetPixel32(8, 8), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(shot->GetPixel32(5, 8), (Color32{255, 0, 0, 255}));
    // The queue stays as it was, so the box is still drawn last and only the depth test can hide
    // it now.
    through->SetInt("_ZTest", 4);
    shot = Shoot(*cam);
    EXPECT_EQ(shot->GetPixel32(8, 8), (Color32{255, 0, 0, 255}));
}

TEST_F(GlFlat, FadeBlendsOverAndTransparentPremultiplies) {
    auto cam = PixelCamera("Cam", 16, 8, {0, 0, 0, 1});
    auto fade = Flat({1, 1, 1, 0.5f});
    SetupMaterialWithBlendMode(*fade, engine::RenderingMode::Fade);
    auto clear = Flat({1, 0, 0, 0.25f});
    SetupMaterialWithBlendMode(*clear, engine::RenderingMode::Transparent);
    // The boxes lie side by side, on columns 0 to 7 and 8 to 15, so neither blends over the other
    // and each is sampled in its middle.
    Box("Fade", {-4, 0, 0}, {8, 8, 1}, fade);
    Box("Clear", {4, 0, 0}, {8, 8, 1}, clear);
    auto shot = Shoot(*cam);
    Color32 f = shot->GetPixel32(4, 4), t = shot->GetPixel32(12, 4);
    // Half of white over black is 127.5, which may round either way, hence the tolerance of 1.
    EXPECT_NEAR(f.r, 128, 1);
    EXPECT_NEAR(f.g, 128, 1);
    EXPECT_NEAR(t.r, 64, 1);  // premultiplied: 1 × 0.25 over black
    EXPECT_EQ(t.g, 0);
}

TEST_F(GlFlat, LinesArePixelsWideAndSmoothWidthFillsTheEnds) {
    auto cam = PixelCamera("Cam", 32, 32, {0, 0, 0, 1});
    auto holder = GameObject::Create("Line");
    auto line = holder->AddComponent<engine::LineRenderer>();
    line->SetPoints({{-8, 0, 0}, {8, 0, 0}});
    line->width = 4;
    // Counts the bright pixels of one whole column (`column` true, `at` is x) or one whole row
    // (`at` is y), so it gives the line's thickness or its length.
    auto covered = [](const Texture2D& t, bool column, int at) {
        int n = 0;
        for (int i = 0; i < 32; ++i) n += (column ? t.GetPixel32(at, i) : t.GetPixel32(i, at)).r > 128;
        return n;
    };
    auto plain = Shoot(*cam);
    EXPECT_EQ(covered(*plain, true, 16), 4);   // rows 14..17
    EXPECT_EQ(covered(*plain, false, 16), 16); // columns 8..23
    // The line's corner pixel has full brightness: the edge is hard, not faded.
    EXPECT_EQ(plain->GetPixel32(8, 14).r, 255);
    // Each end grows by half the width, so the length becomes 16 + 2 + 2 = 20 while the thickness
    // stays 4.
    line->smoothWidth = true;
    auto smooth = Shoot(*cam);
    EXPECT_EQ(covered(*smooth, true, 16), 4);
    EXPECT_EQ(covered(*smooth, false, 16), 20);  // two more pixels at each end
}

TEST_F(GlFlat, LineWidthDoesNotDependOnDistance) {
    auto cam = MakeCamera("Cam", {0, 0, -10});
    cam->targetTexture = std::make_shared<RenderTexture>(64, 64, 24);
    cam->backgroundColor = {0, 0, 0, 1};
    auto holder = GameObject::Create("Lines");
    auto line = holder->AddComponent<engine::LineRenderer>();
    // The width is in pixels. The two lines are 5 and 50 units in front of the camera, so a width
    // in world units would come out ten times thinner on the far one.
    line->width = 3;
    // A near line in the lower half, a far one in the upper half.
    line->SetPoints({{-1, -1, -5}, {1, -1, -5}, {-20, 15, 40}, {20, 15, 40}});
    auto shot = Shoot(*cam);
    // Counts bright pixels of column x in rows y0 up to but not including y1. The points are taken
    // in pairs; a segment joining the two lines would cross column 32 and add to the count.
    auto rows = [&](int x, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) n += shot->GetPixel32(x, y).r > 128;
        return n;
    };
    EXPECT_EQ(rows(32, 0, 32), 3);
    EXPECT_EQ(rows(32, 32, 64), 3);
}

TEST_F(GlFlat, QuadsClipTextureAndMask) {
    auto rt = std::make_shared<RenderTexture>(16, 16, 0);
    auto cam = PixelCamera("Clear", 16, 16, {0, 0, 0, 1});
    cam->targetTexture = rt;
    cam->cullingMask = 0;
    // The camera draws no objects; it is used only to clear the target to black, so that clipped
    // and dissolved pixels have a known colour to show.
    Shoot(*cam);

    Texture2D checker(2, 2);
    // Point filtering keeps the texels apart: stretched over 8 x 8 pixels, each becomes a flat
    // block of 4 x 4, and the samples below fall inside the blocks.
    checker.filterMode = engine::FilterMode::Point;
    checker.SetPixel32(0, 0, {255, 0, 0, 255});    // bottom-left
    checker.SetPixel32(1, 0, {0, 255, 0, 255});    // bottom-right
    checker.SetPixel32(0, 1, {0, 0, 255, 255});    // top-left
    checker.SetPixel32(1, 1, {255, 255, 255, 255});
    checker.Apply();
    Texture2D mask(2, 1);
    mask.filterMode = engine::FilterMode::Point;
    mask.SetPixel32(0, 0, {51, 0, 0, 255});   // red 0.2: dissolved at 0.5
    mask.SetPixel32(1, 0, {204, 0, 0, 255});  // red 0.8: kept
    mask.Apply();

    gl->Begin2D(rt.get(), 16, 16);
    auto picture = engine::UiQuad::FromRect({0, 8, 8, 8}, Color::White(), gl->Texture(checker));
    gl->DrawQuad(picture);
    auto clipped = engine::UiQuad::FromRect({8, 8, 8, 8}, {1, 1, 0, 1});
    clipped.clip = engine::Rect(8, 12, 8, 4);  // the upper half only
    gl->DrawQuad(clipped);
    // The mask is stretched over the whole quad, so its left texel governs columns 0 to 7 and its
    // right one 8 to 15. The samples at 3 and 12 take one from each.
    auto dissolved = engine::UiQuad::FromRect({0, 0, 16, 8}, {0, 1, 1, 1});
    dissolved.mask = gl->Texture(mask);
    dissolved.dissolve = 0.5f;
    gl->DrawQuad(dissolved);
    gl->End2D();

    Texture2D shot;
    ASSERT_TRUE(gl->ReadPixels(rt.get(), shot));
    EXPECT_EQ(shot.GetPixel32(1, 9), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(shot.GetPixel32(6, 9), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(shot.GetPixel32(1, 14), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(shot.GetPixel32(12, 14), (Color32{255, 255, 0, 255}));
    EXPECT_EQ(shot.GetPixel32(12, 10), (Color32{0, 0, 0, 255}));  // clipped away
    EXPECT_EQ(shot.GetPixel32(3, 4), (Color32{0, 0, 0, 255}));     // dissolved
    EXPECT_EQ(shot.GetPixel32(12, 4), (Color32{0, 255, 255, 255}));
}

// A quad's blur size (an image's blur factor) spreads its picture's edge over that many texture
// pixels and leaves the flat parts as they are.
TEST_F(GlFlat, AQuadsBlurSizeSoftensItsPicturesEdges) {
    auto rt = std::make_shared<RenderTexture>(32, 4, 0);
    auto cam = PixelCamera("Clear", 32, 4, {0, 0, 0, 1});
    cam->targetTexture = rt;
    cam->cullingMask = 0;
    Texture2D edge(32, 1);
    edge.filterMode = engine::FilterMode::Point;
    edge.wrapMode = engine::TextureWrapMode::Clamp;  // a repeating picture would blur into its far edge
    for (int x = 0; x < 32; ++x) edge.SetPixel32(x, 0, x < 16 ? Color32{0, 0, 0, 255} : Color32{255, 255, 255, 255});
    edge.Apply();
    // Clears the target before each drawing, so the second picture owes nothing to the first.
    auto draw = [&](float blur) {
        Shoot(*cam);
        gl->Begin2D(rt.get(), 32, 4);
        auto quad = engine::UiQuad::FromRect({0, 0, 32, 4}, Color::White(), gl->Texture(edge));
        quad.blurSize = blur;
        gl->DrawQuad(quad);
        gl->End2D();
        auto shot = std::make_unique<Texture2D>();
        EXPECT_TRUE(gl->ReadPixels(rt.get(), *shot));
        return shot;
    };
    const auto sharp = draw(0);
    EXPECT_EQ(sharp->GetPixel32(15, 2).r, 0);
    EXPECT_EQ(sharp->GetPixel32(16, 2).r, 255);
    // The picture is drawn at its own width, so texture pixels and screen pixels are the same size
    // here. Columns 2 and 29 are 13 away from the nearest pixel of the other colour, out of reach
    // of a blur of 6.
    const auto blurred = draw(6);
    EXPECT_GT(blurred->GetPixel32(15, 2).r, 20);
    EXPECT_LT(blurred->GetPixel32(16, 2).r, 235);
    EXPECT_LE(blurred->GetPixel32(2, 2).r, 2);
    EXPECT_GE(blurred->GetPixel32(29, 2).r, 253);
}

TEST_F(GlFlat, BlurSpreadsAnEdgeAndLeavesFlatAreasAlone) {
    auto cam = PixelCamera("Cam", 32, 8, {0, 0, 0, 1});
    Box("White", {8, 0, 0}, {16, 8, 1}, Flat({1, 1, 1, 1}));  // the right half
    // Only the camera's target is needed, as the source of the blur; the copy read back is
    // dropped.
    Shoot(*cam);
    auto blurred = std::make_shared<RenderTexture>(32, 8, 0);
    ASSERT_TRUE(gl->Blur(*cam->targetTexture, *blurred, 8, 1));
    Texture2D out;
    ASSERT_TRUE(gl->ReadPixels(blurred.get(), out));
    EXPECT_LE(out.GetPixel32(1, 4).r, 2);
    EXPECT_GE(out.GetPixel32(30, 4).r, 253);
    // The pixels at the edge move toward each other but each stays on its own side of the middle,
    // so the edge is softened without being shifted.
    EXPECT_GT(out.GetPixel32(15, 4).r, 40);
    EXPECT_LT(out.GetPixel32(15, 4).r, 128);
    EXPECT_GT(out.GetPixel32(16, 4).r, 128);
    EXPECT_LT(out.GetPixel32(16, 4).r, 215);
    // In place, twice: the edge widens further and stays monotonic.
    ASSERT_TRUE(gl->Blur(*blurred, *blurred, 8, 2));
    Texture2D again;
    ASSERT_TRUE(gl->ReadPixels(blurred.get(), again));
    // Column 12 lies on the dark side, so more passes must bring more white to it.
    EXPECT_GT(again.GetPixel32(12, 4).r, out.GetPixel32(12, 4).r);
    // The added 1 allows a drop of one level from rounding.
    for (int x = 1; x < 32; ++x) EXPECT_GE(again.GetPixel32(x, 4).r + 1, again.GetPixel32(x - 1, 4).r) << x;
}

TEST_F(GlFlat, GpuCopiesAreMadeOnceAndRefreshedOnlyOnChange) {
    auto cam = PixelCamera("Cam", 8, 8, {0, 0, 0, 1});
    auto mesh = engine::Mesh::CreateCube();
    auto tex = std::make_shared<Texture2D>(4, 4);
    auto mat = Flat(Color::White());
    mat->SetTexture("_MainTex", tex);
    auto r = MakeMesh("Box", mesh, mat);
    r->transform().SetLocalScale({4, 4, 4});
    struct Row {
        const char* step;
        // Runs just before the row's frame. The expected counts are for that frame alone, and the
        // rows share one scene, so their order matters.
        std::function<void()> change;
        int meshUploads, textureUploads;
    };
    // The changes capture the mesh, the texture and the renderer by reference, so they may run
    // only while those exist, before the resets further down.
    const Row rows[] = {
        {"first frame", [] {}, 1, 1},
        {"nothing changed", [] {}, 0, 0},
        {"pixels set but not applied", [&] { tex->SetPixel(0, 0, Color::Black()); }, 0, 0},
        {"applied", [&] { tex->Apply(); }, 0, 1},
        {"mesh changed", [&] { mesh->RecalculateNormals(); }, 1, 0},
        {"moved only", [&] { r->transform().SetPosition({1, 0, 0}); }, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step);
        row.change();
        pipeline->RenderFrame(*world);
        EXPECT_EQ(gl->stats().meshUploads, row.meshUploads);
        EXPECT_EQ(gl->stats().textureUploads, row.textureUploads);
    }
    // The context is shared by the whole test program, and its caches may hold entries from
    // elsewhere, so the check compares with the counts before and not with zero.
    const int meshesBefore = gl->stats().cachedMeshes, texturesBefore = gl->stats().cachedTextures;
    engine::Destroy(&r->gameObject());
    // Completes the destruction, so that the renderer lets go of its mesh and material. The
    // material in turn holds the texture, so every one of these owners has to go before the cached
    // copies can be dropped.
    world->EndOfFrame();
    mesh.reset();
    mat.reset();
    tex.reset();
    // The caches are looked at after one more frame, which gives the backend its chance to drop
    // the copies whose owners are gone.
    pipeline->RenderFrame(*world);
    EXPECT_EQ(gl->stats().cachedMeshes, meshesBefore - 1);
    EXPECT_EQ(gl->stats().cachedTextures, texturesBefore - 1);
}

TEST_F(GlFlat, TargetsFollowTheirSizeAndTemporariesComeBackUsable) {
    auto cam = PixelCamera("Cam", 8, 8, {1, 0, 0, 1});
    Shoot(*cam);
    cam->targetTexture->Resize(20, 10);
    // Half the new height, so one world unit is still one pixel.
    cam->orthographicSize = 5;
    auto b = Shoot(*cam);
    EXPECT_EQ(b->width(), 20);
    EXPECT_EQ(b->height(), 10);
    // This is the last pixel of the new size and lies outside the old 8 x 8, so it can be red only
    // if the backend's target has grown too.
    EXPECT_EQ(b->GetPixel32(19, 9), (Color32{255, 0, 0, 255}));

    auto tmp = RenderTexture::GetTemporary(6, 6, 16);
    cam->targetTexture = tmp;
    cam->backgroundColor = {0, 1, 0, 1};
    EXPECT_EQ(Shoot(*cam)->GetPixel32(3, 3), (Color32{0, 255, 0, 255}));
    RenderTexture::ReleaseTemporary(tmp);
    auto again = RenderTexture::GetTemporary(6, 6, 16);
    // Compares the pointers: a request of the same size and depth gets the released object itself
    // back.
    EXPECT_EQ(again, tmp);
    cam->targetTexture = again;
    // A new colour, since the green of the earlier use may still be in the texture and would hide
    // a drawing that failed.
    cam->backgroundColor = {0, 0, 1, 1};
    EXPECT_EQ(Shoot(*cam)->GetPixel32(3, 3), (Color32{0, 0, 255, 255}));
}

}  // namespace

/*
 * Checks what the UI puts on screen at several stages. Widget trees are turned into a draw list
 * and compared as text, a texture is encoded to PNG and unpacked again with zlib, and a camera
 * paints the tree into a render target that a texture reads back. Much of it turns on the
 * direction of y: panel helpers measure down from the top, textures count rows up from the bottom,
 * and PNG rows start at the top. A last test covers sprites found by folder and name.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/texture.h"
#include "ui_fixture.h"

namespace qm::ui {
namespace {

struct DrawTest : UiTest {
  // Inside the fixture this method hides the component type of the same name, which is why the
  // body writes ui::Canvas.
  engine::GameObject& Canvas(const std::string& name, int order) {
    auto& root = engine::GameObject::Create(name);
    root.AddComponent<RectTransform>();
    root.AddComponent<ui::Canvas>().SetSortingOrder(order);
    return root;
  }
  // Anchors and pivot all sit at the parent's top left corner, so the rectangle is measured from
  // there with y growing downwards. Layout has y growing upwards, hence the minus: a panel at y
  // 640 gets the anchored position -640.
  Image& Panel(engine::GameObject& parent, const std::string& name, Rect at, Color color) {
    auto& object = engine::GameObject::Create(name, &parent);
    auto& rect = object.AddComponent<RectTransform>();
    rect.SetAnchorMin({0, 1});
    rect.SetAnchorMax({0, 1});
    rect.SetPivot({0, 1});
    rect.SetSizeDelta({at.width, at.height});
    rect.SetAnchoredPosition({at.x, -at.y});
    auto& image = object.AddComponent<Image>();
    image.SetColor(color);
    return image;
  }
  std::string Describe() {
    DrawList list;
    UiSystem::Current().BuildDrawList(list);
    return list.Describe();
  }
};

TEST_F(DrawTest, CanvasesDrawBySortingOrderAndTreeOrderWithClipsAndFades) {
  auto& top = Canvas("Top", 10);
  // Created second but drawn first, since -1 sorts below 10.
  auto& bottom = Canvas("Bottom", -1);
  Panel(top, "A", {0, 0, 10, 10}, Color::Rgba(255, 0, 0));
  auto& masked = Panel(bottom, "B", {20, 20, 100, 50}, Color::Rgba(0, 255, 0));
  masked.Owner().AddComponent<RectMask>();
  Panel(masked.Owner(), "C", {0, 0, 10, 10}, Color::Rgba(0, 0, 255));
  // The group fades its own object and the children: half of 255 becomes 80 in hex for B and C,
  // while A, on the other canvas, keeps FF.
  masked.Owner().AddComponent<CanvasGroup>().SetAlpha(0.5f);
  // C sits at (0,0) in its parent and so lands at (20,20). The clip opens after B's own fill and
  // closes after its children, so it does not reach the next canvas.
  EXPECT_EQ(Describe(),
            "fill (20,20 100x50) r=0 #00FF0080\n"
            "clip (20,20 100x50)\n"
            "fill (20,20 10x10) r=0 #0000FF80\n"
            "unclip\n"
            "fill (0,0 10x10) r=0 #FF0000FF\n");
  // A revision change is what tells the embedder to repaint.
  const auto before = UiSystem::Current().Revision();
  // Building the list must leave the revision alone, or each repaint would ask for another.
  Describe();
  EXPECT_EQ(UiSystem::Current().Revision(), before);
  masked.SetColor(Color::Rgba(1, 2, 3));
  EXPECT_GT(UiSystem::Current().Revision(), before);
  // A hit outside the mask does not reach the clipped child.
  auto& outside = Panel(masked.Owner(), "D", {150, 0, 10, 10}, Color::Rgba(0, 0, 0));
  // D starts at x = 20 + 150 = 170 and would contain this point, but the mask ends at 120.
  EXPECT_EQ(UiSystem::Current().Raycast({175, 25}), nullptr);
  // B and C both contain this point; the child is drawn later and wins.
  EXPECT_EQ(UiSystem::Current().Raycast({25, 25})->Owner().Name(), "C");
  (void)outside;
}

TEST_F(DrawTest, TexturesStartBottomLeftAndEncodeAsPng) {
  Texture texture(3, 2);
  texture.SetPixel(0, 0, {255, 0, 0, 255});  // bottom left
  texture.SetPixel(2, 1, {0, 0, 255, 128});  // top right
  texture.SetPixel(9, 9, {1, 1, 1, 1});      // outside: ignored
  EXPECT_EQ(texture.GetPixel(0, 0), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(texture.GetPixel(9, 9), (Color32{}));
  texture.Apply();
  const auto& painted = *texture.TopDownPixels();
  // The index is (row * width + column) * 4 with row 0 at the top, so texture row 0 is found at
  // row 1 here.
  EXPECT_EQ(painted.rgba[0 * 4 + 0], 0);          // top left is empty
  EXPECT_EQ(painted.rgba[(1 * 3 + 0) * 4], 255);  // red on the bottom row
  const auto png = texture.EncodeToPng();
  // 33 bytes are the 8-byte signature and the header chunk: 4 for length, 4 for type, 13 of data
  // and 4 of checksum.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  // The data chunk inflates back to filter bytes and rows, top row first.
  const std::size_t idat = 8 + 25;
  // Chunk lengths are stored high byte first. This relies on the data chunk following the header
  // directly.
  const std::uint32_t length =
      (png[idat] << 24) | (png[idat + 1] << 16) | (png[idat + 2] << 8) | png[idat + 3];
  // Each of the 2 rows is a filter byte and 3 pixels of 4 bytes, 13 in all, so the bottom row
  // starts at 13.
  std::vector<std::uint8_t> raw(2 * (1 + 3 * 4));
  uLongf rawSize = raw.size();
  // The compressed data starts 8 bytes into the chunk, after length and type.
  ASSERT_EQ(uncompress(raw.data(), &rawSize, &png[idat + 8], length), Z_OK);
  EXPECT_EQ(raw[1 + 2 * 4 + 2], 255);  // top row, third pixel: blue
  EXPECT_EQ(raw[13], 0);               // the bottom row's filter byte
  EXPECT_EQ(raw[13 + 1], 255);         // bottom row, first pixel: red
  EXPECT_EQ(raw[13 + 1 + 3], 255);
}

TEST_F(DrawTest, ACameraRendersTheUiIntoItsTargetAndTexturesReadItBack) {
  auto& canvas = Canvas("Canvas", 0);
  Panel(canvas, "Red", {0, 1280 - 640, 720, 640}, Color::Rgba(255, 0, 0));  // the lower half
  auto& cameraObject = engine::GameObject::Create("Camera");
  auto& camera = cameraObject.AddComponent<Camera>();
  // A tenth of the 720 by 1280 layout in both directions, so the panel should fill the lower 64 of
  // 128 rows.
  auto target = std::make_shared<RenderTarget>(72, 128);
  camera.SetTargetTexture(target);
  camera.SetBackgroundColor({0, 0, 0, 1});
  camera.Render();
  Texture texture(72, 128);
  texture.ReadPixels(*target, 0, 0, 72, 128, 0, 0);
  EXPECT_EQ(texture.GetPixel(10, 10), (Color32{255, 0, 0, 255}));  // bottom: the panel
  EXPECT_EQ(texture.GetPixel(10, 120), (Color32{0, 0, 0, 255}));   // top: the background
}

}  // namespace
}  // namespace qm::ui

#include "platform/ui/sprite_atlas.h"

namespace qm::ui {
namespace {

TEST_F(DrawTest, SpriteAtlasesLoadByFolderGiveSpritesByNameAndUnload) {
  auto atlas = SpriteAtlas::Load("ui/sprites");
  ASSERT_NE(atlas->GetSprite("check"), nullptr);
  EXPECT_EQ(atlas->GetSprite("check")->path, "ui/sprites/check.svg");
  EXPECT_EQ(atlas->GetSprite("nothing"), nullptr);
  // Fetched before the unload, to show that a sprite already handed out outlives its atlas.
  auto kept = atlas->GetSprite("close");
  atlas->Unload();
  EXPECT_FALSE(atlas->IsLoaded());
  EXPECT_EQ(atlas->GetSprite("close"), nullptr);
  EXPECT_EQ(kept->name, "close");  // what an image shows stays
  // A missing folder throws, unlike a missing sprite name, which only gives null.
  EXPECT_THROW(SpriteAtlas::Load("ui/no such atlas"), MissingObjectError);
}

}  // namespace
}  // namespace qm::ui

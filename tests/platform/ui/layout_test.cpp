#include "platform/ui/layout.h"

#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "ui_fixture.h"

namespace qm::ui {
namespace {

struct LayoutTest : UiTest {
  LayoutTest() {
    canvas = &engine::GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    auto& scaler = canvas->AddComponent<CanvasScaler>();
    scaler.SetReferenceResolution({360, 640});  // the 720 x 1280 screen is twice that
  }
  RectTransform& Child(engine::GameObject& parent, const std::string& name,
                       Vector2 size = {100, 100}) {
    auto& object = engine::GameObject::Create(name, &parent);
    auto& rect = object.AddComponent<RectTransform>();
    rect.SetSizeDelta(size);
    return rect;
  }
  engine::GameObject* canvas;
};

TEST_F(LayoutTest, ScalerAnchorsPivotsAndStretching) {
  UiSystem::Current().UpdateLayout();
  EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->ScaleFactor(), 2);
  EXPECT_FLOAT_EQ(RectOf(*canvas)->Width(), 360);
  auto& panel = Child(*canvas, "Panel");
  panel.SetAnchorMin({0, 0});
  panel.SetAnchorMax({1, 1});
  panel.SetSizeDelta({-146, -10});
  EXPECT_FLOAT_EQ(panel.Width(), 214);
  EXPECT_FLOAT_EQ(panel.Height(), 630);
  // A corner box in the top right, pivot at its top right, 10 in from the edges.
  auto& corner = Child(panel.Owner(), "Corner", {40, 20});
  corner.SetAnchorMin({1, 1});
  corner.SetAnchorMax({1, 1});
  corner.SetPivot({1, 1});
  corner.SetAnchoredPosition({-10, -10});
  UiSystem::Current().UpdateLayout();
  const auto screen = corner.ScreenRect();
  // Panel: x from 73 to 287 canvas units, top at 635; on screen twice that, y down.
  EXPECT_FLOAT_EQ(screen.Right(), (287 - 10) * 2);
  EXPECT_FLOAT_EQ(screen.y, (640 - 635 + 10) * 2);
  EXPECT_FLOAT_EQ(screen.width, 80);
  // Offsets move the edges without the other edge.
  corner.SetOffsetMin({corner.OffsetMin().x - 20, corner.OffsetMin().y});
  EXPECT_FLOAT_EQ(corner.Width(), 60);
  EXPECT_FLOAT_EQ(corner.ScreenRect().Right(), (287 - 10) * 2);
  // The screen turns: stretched rectangles follow.
  UiSystem::Current().SetScreenSize(1280, 720);
  UiSystem::Current().UpdateLayout();
  EXPECT_GT(panel.Width(), 214);
  // A zero scale hides the subtree from hits.
  panel.Owner().AddComponent<Image>();
  EXPECT_EQ(UiSystem::Current().Raycast(Centre(panel.Owner()))->Owner().Name(), "Panel");
  panel.SetLocalScale({0, 0, 0});
  EXPECT_EQ(UiSystem::Current().Raycast(Centre(*canvas)), nullptr);
}

TEST_F(LayoutTest, ColumnsSkipInactiveChildrenAndFitTheirContent) {
  auto& column = Child(*canvas, "Column", {200, 10});
  auto& group = column.Owner().AddComponent<VerticalLayoutGroup>();
  group.SetPadding({5, 5, 10, 20});
  group.SetSpacing(4);
  group.SetChildForceExpandHeight(false);
  column.Owner().AddComponent<ContentSizeFitter>().SetVerticalFit(
      ContentSizeFitter::FitMode::PreferredSize);
  auto& a = Child(column.Owner(), "A", {50, 30});
  auto& b = Child(column.Owner(), "B", {50, 40});
  auto& c = Child(column.Owner(), "C", {50, 50});
  b.Owner().SetActive(false);
  UiSystem::Current().UpdateLayout();
  EXPECT_FLOAT_EQ(column.Height(), 10 + 30 + 4 + 50 + 20);
  EXPECT_FLOAT_EQ(a.Width(), 190);
  const auto top = column.ScreenRect().y;
  EXPECT_FLOAT_EQ(c.ScreenRect().y - top, (10 + 30 + 4) * 2);
  b.Owner().SetActive(true);
  UiSystem::Current().UpdateLayout();
  EXPECT_FLOAT_EQ(column.Height(), 10 + 30 + 4 + 40 + 4 + 50 + 20);
}

TEST_F(LayoutTest, AFrameResolvesLayoutBeforeItsEndOfFrameWaits) {
  auto& column = Child(*canvas, "Column", {200, 10});
  column.Owner().AddComponent<VerticalLayoutGroup>().SetChildForceExpandHeight(false);
  column.Owner().AddComponent<ContentSizeFitter>().SetVerticalFit(
      ContentSizeFitter::FitMode::PreferredSize);
  Child(column.Owner(), "A", {50, 30});
  auto& b = Child(column.Owner(), "B", {50, 40});
  runtime.Frame();
  EXPECT_FLOAT_EQ(column.SizeDelta().y, 70);
  // Hidden in one frame's update, read at that frame's end: already settled.
  struct Reader : engine::Component {
    RectTransform* column = nullptr;
    engine::GameObject* row = nullptr;
    float seen = -1;
    void OnUpdate() override {
      if (row) row->SetActive(false);
      row = nullptr;
    }
    void OnEndOfFrame() override { seen = column->SizeDelta().y; }
  };
  auto& reader = engine::GameObject::Create("Reader").AddComponent<Reader>();
  reader.column = &column;
  reader.row = &b.Owner();
  runtime.Frame();
  EXPECT_FLOAT_EQ(reader.seen, 30);
}

TEST_F(LayoutTest, RowsShareTheWidthAndShrinkToTheirMinimum) {
  auto& row = Child(*canvas, "Row", {300, 50});
  auto& group = row.Owner().AddComponent<HorizontalLayoutGroup>();
  group.SetSpacing(10);
  auto& a = Child(row.Owner(), "A", {200, 50});
  auto& b = Child(row.Owner(), "B", {200, 50});
  a.Owner().AddComponent<LayoutElement>().SetMinWidth(100);
  b.Owner().AddComponent<LayoutElement>().SetMinWidth(100);
  UiSystem::Current().UpdateLayout();
  EXPECT_FLOAT_EQ(a.Width() + b.Width() + 10, 300);
  EXPECT_FLOAT_EQ(a.Width(), 145);
  EXPECT_LT(a.ScreenRect().Right(), b.ScreenRect().x);
}

TEST_F(LayoutTest, GridPlacesCellsByItsEightProperties) {
  auto& grid = Child(*canvas, "Grid", {230, 200});
  auto& layout = grid.Owner().AddComponent<GridLayoutGroup>();
  layout.SetCellSize({50, 40});
  layout.SetSpacing({10, 5});
  layout.SetPadding({0, 0, 0, 0});
  layout.SetStartCorner(GridLayoutGroup::Corner::UpperRight);
  layout.SetStartAxis(GridLayoutGroup::StartAxis::Horizontal);
  layout.SetChildAlignment(TextAnchor::UpperLeft);
  layout.SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
  layout.SetConstraintCount(3);
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i)
    cells.push_back(&Child(grid.Owner(), "Cell " + std::to_string(i)));
  UiSystem::Current().UpdateLayout();
  const auto origin = grid.ScreenRect();
  const auto at = [&](int i) {
    const auto r = cells[static_cast<std::size_t>(i)]->ScreenRect();
    return Point{(r.x - origin.x) / 2, (r.y - origin.y) / 2};
  };
  EXPECT_FLOAT_EQ(cells[0]->Width(), 50);
  EXPECT_EQ(at(0), (Point{120, 0}));  // from the upper right, filling rows
  EXPECT_EQ(at(2), (Point{0, 0}));
  EXPECT_EQ(at(3), (Point{120, 45}));
  EXPECT_FLOAT_EQ(layout.Preferred(Axis::Vertical), 85);
}

}  // namespace
}  // namespace qm::ui

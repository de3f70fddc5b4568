#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "ui_fixture.h"

namespace qm::ui {
namespace {

using WidgetsTest = UiTest;

TEST_F(WidgetsTest, DropdownOpensBelowItselfAndAClickChoosesAnItem) {
  auto& root = Fixture();
  runtime.Frame();
  auto& language = Find(root, "Card/Language");
  auto& dropdown = *language.GetComponent<Dropdown>();
  EXPECT_EQ(Get<Text>(root, "Card/Language/Label").GetText(), "简体中文");
  Click(language);
  ASSERT_TRUE(dropdown.IsExpanded());
  auto* content = dropdown.List()->Find("Viewport/Content");
  ASSERT_NE(content, nullptr);
  // The template item stays first and inactive; one clone per option follows.
  ASSERT_EQ(content->ChildCount(), 4u);
  EXPECT_FALSE(content->Child(0).ActiveSelf());
  UiSystem::Current().UpdateLayout();
  const auto list = RectOf(*dropdown.List())->ScreenRect();
  const auto first = RectOf(content->Child(1))->ScreenRect();
  const auto own = RectOf(language)->ScreenRect();
  EXPECT_GE(list.y, own.Bottom());
  EXPECT_NEAR(first.y, list.y + 2.7f, 3);  // just inside the viewport's inset
  int changes = 0;
  auto token = dropdown.OnValueChanged().AddListener([&](int value) { changes += value; });
  Click(content->Child(3));
  EXPECT_EQ(dropdown.Value(), 2);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(Get<Text>(root, "Card/Language/Label").GetText(), "Tiếng Việt");
  runtime.Frame();
  EXPECT_FALSE(dropdown.IsExpanded());
}

}  // namespace
}  // namespace qm::ui

namespace qm::ui {
namespace {

// A window made by code: a canvas, a panel and a button in it.
struct Window {
  engine::GameObject* root;
  Button* button;
};

Window MakeWindow(int order = 0) {
  auto& root = engine::GameObject::Create("Window");
  root.AddComponent<RectTransform>();
  root.AddComponent<Canvas>().SetSortingOrder(order);
  auto& panel = engine::GameObject::Create("Panel", &root);
  auto& rect = panel.AddComponent<RectTransform>();
  rect.SetSizeDelta({400, 300});
  panel.AddComponent<Image>();
  auto& buttonObject = engine::GameObject::Create("Button", &panel);
  buttonObject.AddComponent<RectTransform>().SetSizeDelta({200, 80});
  buttonObject.AddComponent<Image>();
  auto& button = buttonObject.AddComponent<Button>();
  auto& label = engine::GameObject::Create("Label", &buttonObject);
  label.AddComponent<RectTransform>().SetSizeDelta({200, 80});
  label.AddComponent<Text>().SetText("OK");
  return {&root, &button};
}

TEST_F(WidgetsTest, ButtonClickRunsListenersInOrderAndBubblesFromItsLabel) {
  auto window = MakeWindow();
  std::vector<int> calls;
  auto first = window.button->OnClick().AddListener([&] { calls.push_back(1); });
  auto second = window.button->OnClick().AddListener([&] { calls.push_back(2); });
  // The label on top takes the hit; the press bubbles up to the button.
  Click(*window.root->Find("Panel/Button/Label"));
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  // The pointer over it highlights it, as long as it stays.
  Pointer(PointerPhase::Move, Centre(window.button->Owner()));
  EXPECT_TRUE(window.button->IsHighlighted());
  EXPECT_NE(window.button->TargetGraphic()->Tint(), Color{});
  Pointer(PointerPhase::Leave, {});
  EXPECT_FALSE(window.button->IsHighlighted());
  EXPECT_EQ(window.button->TargetGraphic()->Tint(), Color{});
  // A press released beside the button is no click; neither is a click beside it.
  const Point centre = Centre(window.button->Owner());
  Pointer(PointerPhase::Down, centre);
  Pointer(PointerPhase::Up, {centre.x + 150, centre.y});
  Click({centre.x + 150, centre.y});
  EXPECT_EQ(calls.size(), 2u);
  // Not interactable, by itself or through a canvas group: no click.
  window.button->SetInteractable(false);
  Click(centre);
  window.button->SetInteractable(true);
  window.root->Find("Panel")->AddComponent<CanvasGroup>().SetInteractable(false);
  Click(centre);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(WidgetsTest, AButtonThatDestroysItsOwnWindowIsClean) {
  auto window = MakeWindow();
  const engine::Handle<engine::GameObject> handle(*window.root);
  int calls = 0;
  window.button->OnClick()
      .AddListener([&, handle] {
        ++calls;
        handle->Destroy();
      })
      .Detach();
  auto late = window.button->OnClick().AddListener([&] { ++calls; });  // still runs this click
  const Point centre = Centre(window.button->Owner());
  Click(centre);
  EXPECT_EQ(calls, 2);
  runtime.Frame();
  EXPECT_FALSE(handle.IsAlive());
  Click(centre);
  EXPECT_EQ(calls, 2);
  DrawList list;
  UiSystem::Current().BuildDrawList(list);
  EXPECT_EQ(list.Size(), 0u);
}

TEST_F(WidgetsTest, TheTopMostCanvasTakesThePress) {
  auto below = MakeWindow(0);
  auto above = MakeWindow(5);
  int belowClicks = 0;
  int aboveClicks = 0;
  auto a = below.button->OnClick().AddListener([&] { ++belowClicks; });
  auto b = above.button->OnClick().AddListener([&] { ++aboveClicks; });
  Click(below.button->Owner());
  EXPECT_EQ(aboveClicks, 1);
  EXPECT_EQ(belowClicks, 0);
  // A hidden window stays active but takes no hits and draws nothing.
  auto& group = above.root->AddComponent<CanvasGroup>();
  group.SetAlpha(0);
  group.SetBlocksRaycasts(false);
  Click(below.button->Owner());
  EXPECT_EQ(belowClicks, 1);
}

TEST_F(WidgetsTest, ToggleSliderAndScrollViewFollowThePointer) {
  auto& root = Fixture();
  runtime.Frame();
  auto& toggle = Get<Toggle>(root, "Card/Agree");
  std::vector<bool> seen;
  auto token = toggle.OnValueChanged().AddListener([&](bool on) { seen.push_back(on); });
  Click(Find(root, "Card/Agree/Label"));
  EXPECT_FALSE(toggle.IsOn());
  EXPECT_EQ(toggle.CheckMark()->EffectiveColor().a, 0);
  toggle.SetIsOn(true);
  toggle.SetIsOn(true);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));

  auto& slider = Get<Slider>(root, "Card/Volume");
  EXPECT_EQ(slider.Value(), 60);
  const auto track = RectOf(Find(root, "Card/Volume/Fill Area"))->ScreenRect();
  const float y = track.y + track.height / 2;
  Drag({track.x + track.width * 0.6f, y}, {track.x + track.width * 0.25f, y});
  EXPECT_EQ(slider.Value(), 25);
  EXPECT_NEAR(RectOf(Find(root, "Card/Volume/Fill Area/Fill"))->AnchorMax().x, 0.25f, 1e-4);

  auto& news = Get<ScrollRect>(root, "Card/News");
  auto& bar = Get<Scrollbar>(root, "Card/News/Scrollbar");
  EXPECT_NEAR(news.VerticalNormalizedPosition(), 1, 1e-3);
  const Point centre = Centre(news.Owner());
  Drag(centre, {centre.x, centre.y - 400});  // pulling up shows what lies below
  runtime.Frames(30);
  EXPECT_LT(news.VerticalNormalizedPosition(), 0.05f);
  EXPECT_NEAR(bar.Value(), news.VerticalNormalizedPosition(), 1e-3);
  Pointer(PointerPhase::Scroll, centre, {0, 2});  // the wheel turned away shows the top again
  runtime.Frame();
  EXPECT_GT(news.VerticalNormalizedPosition(), 0.2f);
  news.SetVerticalNormalizedPosition(1);
  EXPECT_NEAR(news.VerticalNormalizedPosition(), 1, 1e-3);
}

TEST_F(WidgetsTest, DropdownClosesOnAClickOutside) {
  auto& root = Fixture();
  runtime.Frame();
  auto& dropdown = Get<Dropdown>(root, "Card/Language");
  Click(dropdown.Owner());
  ASSERT_TRUE(dropdown.IsExpanded());
  int changes = 0;
  auto token = dropdown.OnValueChanged().AddListener([&](int) { ++changes; });
  Click(Find(root, "Card/Header/Logo"));
  runtime.Frame();
  EXPECT_FALSE(dropdown.IsExpanded());
  EXPECT_EQ(changes, 0);
  // Code may raise the change without a change.
  dropdown.OnValueChanged().Invoke(&dropdown.Owner(), dropdown.Value());
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace qm::ui

namespace qm::ui {
namespace {

struct SelectionListener : engine::Component, SelectHandler {
  int selected = 0;
  int deselected = 0;
  void OnSelect() override { ++selected; }
  void OnDeselect() override { ++deselected; }
};

TEST_F(WidgetsTest, EveryComponentOnTheSelectedNodeHearsItsSelection) {
  auto& root = Fixture();
  runtime.Frame();
  auto& language = Find(root, "Card/Language");
  auto& listener = language.AddComponent<SelectionListener>();
  Click(language);
  EXPECT_EQ(listener.selected, 1);
  EXPECT_EQ(UiSystem::Current().Events().Selected(), &language);
  Click(Find(root, "Card/Account"));
  EXPECT_EQ(listener.deselected, 1);
}

}  // namespace
}  // namespace qm::ui

namespace qm::ui {
namespace {

// A paged view: it snaps to whole pages when a drag ends, as the account views' pager does.
struct PagedView : ScrollRect {
  int moves = 0;
  void OnEndDrag(PointerEventData& data) override {
    ScrollRect::OnEndDrag(data);
    StopMovement();
    SetVerticalNormalizedPosition(VerticalNormalizedPosition() < 0.5f ? 0.0f : 1.0f);
  }

 protected:
  void SetContentAnchoredPosition(Vector2 position) override {
    ++moves;
    ScrollRect::SetContentAnchoredPosition(position);
  }
};

TEST_F(WidgetsTest, AScrollViewSubtypeTakesOverTheDragAndTheMoves) {
  auto& root = Fixture();
  runtime.Frame();
  auto& news = Find(root, "Card/News");
  auto& stock = *news.GetComponent<ScrollRect>();
  auto& paged = news.AddComponent<PagedView>();
  paged.SetContent(stock.Content());
  paged.SetViewport(stock.Viewport());
  paged.SetHorizontal(false);
  paged.SetMovementType(ScrollRect::MovementType::Clamped);
  stock.SetEnabled(false);
  const Point centre = Centre(news);
  Drag(centre, {centre.x, centre.y - 20});  // a short pull snaps back to the top
  EXPECT_GT(paged.moves, 0);
  EXPECT_NEAR(paged.VerticalNormalizedPosition(), 1, 1e-3);
  Drag(centre, {centre.x, centre.y - 500});  // a long one goes to the end
  runtime.Frames(5);
  EXPECT_NEAR(paged.VerticalNormalizedPosition(), 0, 1e-3);
  EXPECT_EQ(paged.Velocity(), (Vector2{}));
}

TEST_F(WidgetsTest, DraggingTheScrollbarMovesTheContent) {
  auto& root = Fixture();
  runtime.Frame();
  auto& news = Get<ScrollRect>(root, "Card/News");
  auto& bar = Get<Scrollbar>(root, "Card/News/Scrollbar");
  runtime.Frame();
  EXPECT_LT(bar.Size(), 1);
  const auto track = RectOf(bar.Owner())->ScreenRect();
  const auto handle = RectOf(Find(root, "Card/News/Scrollbar/Handle"))->ScreenRect();
  const Point grab{handle.x + handle.width / 2, handle.y + 4};
  Drag(grab, {grab.x, track.Bottom() + 50});  // past the end: clamped
  EXPECT_NEAR(bar.Value(), 0, 1e-3);
  EXPECT_NEAR(news.VerticalNormalizedPosition(), 0, 1e-3);
}

}  // namespace
}  // namespace qm::ui

namespace qm::ui {
namespace {

TEST_F(WidgetsTest, AToggleGroupKeepsOneOn) {
  auto& root = engine::GameObject::Create("Tabs");
  root.AddComponent<RectTransform>();
  root.AddComponent<Canvas>();
  auto& group = root.AddComponent<ToggleGroup>();
  std::vector<Toggle*> tabs;
  for (int i = 0; i < 3; ++i) {
    auto& tab = engine::GameObject::Create("Tab " + std::to_string(i), &root);
    tab.AddComponent<RectTransform>();
    auto& toggle = tab.AddComponent<Toggle>();
    toggle.SetGroup(&group);
    tabs.push_back(&toggle);
  }
  tabs[0]->SetIsOn(true);
  tabs[2]->SetIsOn(true);
  EXPECT_FALSE(tabs[0]->IsOn());
  EXPECT_TRUE(tabs[2]->IsOn());
  tabs[2]->SetIsOn(false);  // the last one on stays on
  EXPECT_TRUE(tabs[2]->IsOn());
  group.SetAllowSwitchOff(true);
  tabs[2]->SetIsOn(false);
  EXPECT_FALSE(group.AnyTogglesOn());
}

}  // namespace
}  // namespace qm::ui

#include "platform/ui/animator.h"

namespace qm::ui {
namespace {

TEST_F(WidgetsTest, AnimatorParametersAndPlayState) {
  auto& object = engine::GameObject::Create("Spinner");
  auto& animator = object.AddComponent<Animator>();
  EXPECT_EQ(animator.GetInteger("step"), 0);  // never set: zero
  animator.SetInteger("step", 3);
  animator.SetFloat("speed", 1.5f);
  animator.SetBool("open", true);
  EXPECT_EQ(animator.GetInteger("step"), 3);
  EXPECT_FLOAT_EQ(animator.GetFloat("speed"), 1.5f);
  EXPECT_TRUE(animator.GetBool("open"));
  animator.SetTrigger("shake");
  EXPECT_TRUE(animator.ConsumeTrigger("shake"));
  EXPECT_FALSE(animator.IsTriggerSet("shake"));
  animator.Play("Spin", 0.25f);
  EXPECT_TRUE(animator.IsPlaying("Spin"));
  EXPECT_FLOAT_EQ(animator.NormalizedTime(), 0.25f);
  animator.SetEnabled(false);
  EXPECT_FALSE(animator.IsPlaying("Spin"));
}

}  // namespace
}  // namespace qm::ui

/*
 * Checks the adapters that hold one landscape and one portrait configuration for a component, and
 * the manager that applies the fitting one when the screen's shape changes. Most tests give an
 * adapter its configurations, change the screen size, run a frame so that the manager notices, and
 * read the component or a journal of calls. ScreenAdaptComponent stands apart: it is driven by the
 * device's orientation instead of the screen size.
 */
#include <gtest/gtest.h>

#include "platform/engine/device_port.h"
#include "sdk_foundation/ui/adapters.h"
#include "sdk_foundation/ui/screen_adapt_component.h"
#include "sdk_ui_fixture.h"

namespace ZaraDuz::testing {
namespace {

using namespace Quillmarsh::ScreenAdapt;
using qm::engine::GameObject;
using qm::engine::ScreenOrientation;

// Records, into a shared journal, every configuration applied and every orientation hook.
struct JournalConfig {
  std::string name;
};
// Entries read "a:portrait" for an applied configuration and "a:OnPortrait" for a hook, so one
// list shows the order across several adapters.
struct JournalAdapt : AdaptBase<JournalConfig, qm::engine::Transform> {
  // While this is null the adapter writes nothing, so calls that come before the journal is
  // attached leave no entry.
  std::vector<std::string>* journal = nullptr;
  std::string id;
  void ApplyConfig(const JournalConfig& config) override {
    if (journal) journal->push_back(id + ":" + config.name);
  }
  void OnLandscape() override {
    if (journal) journal->push_back(id + ":OnLandscape");
  }
  void OnPortrait() override {
    if (journal) journal->push_back(id + ":OnPortrait");
  }
};

struct ScreenAdaptTest : SdkUiTest {
  // Changes the size alone. AdaptManager::IsLandscape() answers by the new size at once, but
  // registered adapters follow in the next runtime.Frame().
  void Screen(int width, int height) {
    qm::ui::UiSystem::Current().SetScreenSize(static_cast<float>(width),
                                              static_cast<float>(height));
  }
  // An adapter whose configurations are set before it registers, as a template's would be.
  template <class A>
  A& Add(GameObject& object,
         std::optional<typename std::remove_cvref_t<decltype(*std::declval<A>().LandscapeConfig)>>
             landscape,
         decltype(landscape) portrait) {
    auto& adapter = object.AddComponent<A>();
    adapter.LandscapeConfig = landscape;
    adapter.PortraitConfig = portrait;
    // Applies the configuration that fits the present screen, so a caller can check the component
    // without running a frame. A side given as std::nullopt stays without a configuration.
    adapter.OnChange();
    return adapter;
  }
  JournalAdapt& Journal(GameObject& object, const std::string& id,
                        std::vector<std::string>& journal) {
    // Made inactive, filled, then woken: it registers with its configurations in place.
    object.SetActive(false);
    auto& adapter = object.AddComponent<JournalAdapt>();
    adapter.id = id;
    // The adapter keeps a pointer, so the journal has to outlive the frames in which the adapter
    // may still write.
    adapter.journal = &journal;
    adapter.LandscapeConfig = JournalConfig{"landscape"};
    adapter.PortraitConfig = JournalConfig{"portrait"};
    object.SetActive(true);
    return adapter;
  }
};

TEST_F(ScreenAdaptTest, ASquareScreenIsPortrait) {
  Screen(1080, 1080);
  EXPECT_FALSE(AdaptManager::IsLandscape());
  // Landscape needs a width strictly greater than the height: 1081 by 1080 is enough, 1080 by 1080
  // is not.
  Screen(1081, 1080);
  EXPECT_TRUE(AdaptManager::IsLandscape());
}

TEST_F(ScreenAdaptTest, TurningAppliesEveryConfigurationInOrderBeforeAnyOrientationHook) {
  std::vector<std::string> journal;
  // Kept because this adapter's object is destroyed further down; the second one needs no name.
  auto& a = Journal(GameObject::Create("A"), "a", journal);
  Journal(GameObject::Create("B"), "b", journal);
  // Registering in portrait applies the portrait configuration at once.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"a:portrait", "a:OnPortrait", "b:portrait", "b:OnPortrait"}));
  journal.clear();
  Screen(1280, 720);
  runtime.Frame();
  // A turn runs in two rounds, unlike registering, where each adapter gets its configuration and
  // its hook together. With all configurations applied first, a hook of "a" already finds "b" in
  // its landscape form.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:landscape", "b:landscape", "a:OnLandscape",
                                               "b:OnLandscape"}));
  journal.clear();
  // The screen has not changed since the last frame, so nothing is applied again.
  runtime.Frame();
  EXPECT_TRUE(journal.empty());
  // A destroyed adapter leaves the list.
  a.Owner().Destroy();
  // Lets the destruction take place before the screen turns, so the turn meets a list that holds
  // "b" alone.
  runtime.Frame();
  Screen(720, 1280);
  runtime.Frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"b:portrait", "b:OnPortrait"}));
}

TEST_F(ScreenAdaptTest, TheManagerComesWithTheFirstAdapterAndFollowsTheScreenAfterSceneLoads) {
  // The manager is made on demand, so this has to be checked before any adapter exists in the
  // test.
  EXPECT_EQ(AdaptManager::TryInstance(), nullptr);
  std::vector<std::string> journal;
  Journal(GameObject::Create("First"), "first", journal);
  auto* manager = AdaptManager::TryInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->Owner().Name(), "ScreenAdaptManager");

  runtime.Engine().LoadScene("second");
  runtime.Frame();
  // The same object as before the load, so adapters of the second scene register with the manager
  // that the first one brought about.
  EXPECT_EQ(AdaptManager::TryInstance(), manager);
  journal.clear();
  Journal(GameObject::Create("Later"), "later", journal);
  Screen(1280, 720);
  runtime.Frame();
  // Nothing from "first" is expected here: after the scene load its adapter no longer takes part
  // in a turn.
  EXPECT_EQ(journal, (std::vector<std::string>{"later:portrait", "later:OnPortrait",
                                               "later:landscape", "later:OnLandscape"}));
}

TEST_F(ScreenAdaptTest, RectTransformAdaptChangesActivityOnlyWhenAskedAndNeverItsLocalPosition) {
  auto& object = GameObject::Create("Rect");
  auto& rect = object.AddComponent<qm::ui::RectTransform>();
  RectTransformAdaptConfig portrait;
  portrait.anchorMin = {0, 0};
  portrait.anchorMax = {1, 0};
  portrait.sizeDelta = {-40, 120};
  // The configuration holds three numbers, while the rectangle's anchored position is compared by
  // x and y, 5 and 60.
  portrait.anchoredPosition = {5, 60, 99};
  // A value that would stand out if it were applied: the test looks for 777 in the rectangle's
  // local position and must not find it.
  portrait.localPosition = {777, 777, 0};
  portrait.localScale = {2, 2, 1};
  portrait.pivot = {0.5f, 0};
  // Has no effect in portrait, because useIsActive keeps its default of false there.
  portrait.isActive = false;
  // A copy, so the two sides differ in useIsActive and sizeDelta alone, and the false isActive
  // comes along with it.
  RectTransformAdaptConfig landscape = portrait;
  landscape.useIsActive = true;
  landscape.sizeDelta = {300, 80};
  Add<RectTransformAdapt>(object, landscape, portrait);
  EXPECT_TRUE(object.ActiveSelf());  // useIsActive false
  EXPECT_EQ(rect.AnchorMax(), (qm::engine::Vector2{1, 0}));
  EXPECT_EQ(rect.SizeDelta(), (qm::engine::Vector2{-40, 120}));
  EXPECT_EQ(rect.AnchoredPosition(), (qm::engine::Vector2{5, 60}));
  EXPECT_EQ(rect.LocalScale(), (qm::engine::Vector3{2, 2, 1}));
  EXPECT_NE(rect.LocalPosition().x, 777);
  Screen(1280, 720);
  runtime.Frame();
  // The same isActive of false now switches the object off, since the landscape side sets
  // useIsActive. The new size is applied all the same.
  EXPECT_FALSE(object.ActiveSelf());
  EXPECT_EQ(rect.SizeDelta(), (qm::engine::Vector2{300, 80}));
}

TEST_F(ScreenAdaptTest, TransformAdaptAlwaysSetsActivityAndReappliesAfterEachFrameWhenAsked) {
  auto& holder = GameObject::Create("Holder");
  auto& object = GameObject::Create("Moved", &holder);
  TransformAdaptConfig portrait;
  // Asks for the configuration to be applied again after each frame, not just when the screen
  // turns.
  portrait.updateApply = true;
  portrait.localPosition = {10, 20, 0};
  TransformAdaptConfig landscape;
  landscape.isActive = false;
  landscape.localPosition = {-5, 0, 0};
  Add<TransformAdapt>(object, landscape, portrait);
  EXPECT_EQ(object.GetTransform().LocalPosition(), (qm::engine::Vector3{10, 20, 0}));
  // Stands for other code moving the object. The next frame puts it back to 10, 20 although the
  // screen has not turned.
  object.GetTransform().SetLocalPosition({0, 0, 0});
  runtime.Frame();
  EXPECT_EQ(object.GetTransform().LocalPosition(), (qm::engine::Vector3{10, 20, 0}));
  Screen(1280, 720);
  runtime.Frame();
  // TransformAdapt has no flag to ask for this: isActive is obeyed whenever a configuration is
  // applied. The position still changes on the object that is being switched off.
  EXPECT_FALSE(object.ActiveSelf());
  EXPECT_EQ(object.GetTransform().LocalPosition(), (qm::engine::Vector3{-5, 0, 0}));
}

TEST_F(ScreenAdaptTest, EveryAdapterCopiesItsComponentAndAppliesItBack) {
  auto& object = GameObject::Create("All");
  auto& rect = object.AddComponent<qm::ui::RectTransform>();
  auto& camera = object.AddComponent<qm::ui::Camera>();
  auto& scaler = object.AddComponent<qm::ui::CanvasScaler>();
  auto& grid = object.AddComponent<qm::ui::GridLayoutGroup>();
  auto& scroll = object.AddComponent<qm::ui::ScrollRect>();

  // Copy, change the component, apply the copy: the copied values come back.
  camera.SetOrthographicSize(7);
  auto& cameraAdapt = object.AddComponent<CameraAdapt>();
  cameraAdapt.Copy2PortraitConfig();
  // Without a different value in between, applying the copy could do nothing and the check would
  // still pass.
  camera.SetOrthographicSize(1);
  cameraAdapt.ApplyPortraitConfig();
  EXPECT_EQ(camera.OrthographicSize(), 7);

  scaler.SetReferenceResolution({1920, 1080});
  scaler.SetMatchWidthOrHeight(1);
  auto& canvasAdapt = object.AddComponent<CanvasAdapt>();
  // Reset() also takes the scaler's present values into the landscape configuration, which is
  // applied below.
  canvasAdapt.Reset();
  scaler.SetReferenceResolution({1, 1});
  scaler.SetMatchWidthOrHeight(0);
  canvasAdapt.ApplyLandscapeConfig();
  EXPECT_EQ(scaler.ReferenceResolution(), (qm::engine::Vector2{1920, 1080}));
  EXPECT_EQ(scaler.MatchWidthOrHeight(), 1);

  grid.SetPadding({1, 2, 3, 4});
  grid.SetCellSize({50, 60});
  grid.SetSpacing({5, 6});
  grid.SetStartCorner(qm::ui::GridLayoutGroup::Corner::LowerRight);
  grid.SetStartAxis(qm::ui::GridLayoutGroup::StartAxis::Vertical);
  grid.SetChildAlignment(qm::ui::TextAnchor::MiddleCenter);
  grid.SetConstraint(qm::ui::GridLayoutGroup::Constraint::FixedRowCount);
  grid.SetConstraintCount(3);
  auto& gridAdapt = object.AddComponent<GridLayoutGroupAdapt>();
  gridAdapt.Copy2PortraitConfig();
  // The grid has many values to restore, so the copy goes to a second, untouched grid and is
  // compared with the first, instead of changing each value and back.
  auto& fresh = GameObject::Create("Fresh").AddComponent<qm::ui::GridLayoutGroup>();
  auto& freshAdapt = fresh.Owner().AddComponent<GridLayoutGroupAdapt>();
  freshAdapt.PortraitConfig = gridAdapt.PortraitConfig;
  freshAdapt.ApplyPortraitConfig();
  EXPECT_EQ(fresh.GetPadding(), grid.GetPadding());
  EXPECT_EQ(fresh.CellSize(), grid.CellSize());
  EXPECT_EQ(fresh.Spacing(), grid.Spacing());
  EXPECT_EQ(fresh.StartCorner(), grid.StartCorner());
  EXPECT_EQ(fresh.GetStartAxis(), grid.GetStartAxis());
  EXPECT_EQ(fresh.ChildAlignment(), grid.ChildAlignment());
  EXPECT_EQ(fresh.GetConstraint(), grid.GetConstraint());
  EXPECT_EQ(fresh.ConstraintCount(), 3);

  scroll.SetVertical(false);
  scroll.SetHorizontal(true);
  auto& scrollAdapt = object.AddComponent<ScrollRectAdapt>();
  scrollAdapt.Copy2PortraitConfig();
  scroll.SetVertical(true);
  scroll.SetHorizontal(false);
  // OnChange() picks the side by the screen. No step of this test made it wide, so the portrait
  // copy made above is the one applied.
  scrollAdapt.OnChange();
  EXPECT_FALSE(scroll.Vertical());
  EXPECT_TRUE(scroll.Horizontal());

  rect.SetAnchoredPosition({12, 34});
  rect.SetPivot({0, 1});
  auto& rectAdapt = object.AddComponent<RectTransformAdapt>();
  rectAdapt.Copy2LandscapeConfig();
  // The two numbers of the rectangle's anchored position become three, with z at 0.
  EXPECT_EQ(rectAdapt.LandscapeConfig->anchoredPosition, (qm::engine::Vector3{12, 34, 0}));
  EXPECT_EQ(rectAdapt.LandscapeConfig->localPosition, rect.LocalPosition());
  EXPECT_EQ(rectAdapt.LandscapeConfig->pivot, (qm::engine::Vector2{0, 1}));
  // Copying leaves this off, so a copied configuration does not start to govern whether the object
  // is active.
  EXPECT_FALSE(rectAdapt.LandscapeConfig->useIsActive);

  auto& transformAdapt = GameObject::Create("Plain").AddComponent<TransformAdapt>();
  transformAdapt.Owner().GetTransform().SetLocalScale({3, 3, 3});
  transformAdapt.Copy2PortraitConfig();
  EXPECT_EQ(transformAdapt.PortraitConfig->localScale, (qm::engine::Vector3{3, 3, 3}));
  EXPECT_TRUE(transformAdapt.PortraitConfig->isActive);

  // Without its component an adapter changes nothing.
  auto& lonely = GameObject::Create("Lonely").AddComponent<CameraAdapt>();
  // There is a configuration to apply but no Camera on the object, so OnChange() must get by with
  // a null component.
  lonely.PortraitConfig = CameraAdaptConfig{9};
  lonely.OnChange();
  EXPECT_EQ(lonely.mComponent(), nullptr);
}

TEST_F(ScreenAdaptTest, AnimatorAndCallbackAdaptersSetParametersAndRaiseTheirEvent) {
  auto& object = GameObject::Create("Anim");
  auto& animator = object.AddComponent<qm::ui::Animator>();
  AnimatorAdaptConfig config;
  // An entry is type, name and value split by "|", with the type and the boolean read regardless
  // of case; a trigger has no value. The last two entries are wrong on purpose: an unknown type,
  // and a value that is no integer.
  config.animParams = {"INT|level|3", "float|speed|1.5", "Bool|open|TRUE",
                       "trigger|go",  "vector|v|1",      "int|bad|x"};
  config.animName = "Wide";
  Add<AnimatorAdapt>(object, std::nullopt, config);
  EXPECT_EQ(animator.GetInteger("level"), 3);
  EXPECT_EQ(animator.GetFloat("speed"), 1.5f);
  EXPECT_TRUE(animator.GetBool("open"));
  EXPECT_TRUE(animator.IsTriggerSet("go"));
  // The bad entries do not stop the rest: the good parameters are set and the state is still
  // entered.
  EXPECT_EQ(animator.CurrentState(), "Wide");
  EXPECT_TRUE(runtime.Logged("不支持的类型：vector"));
  EXPECT_EQ(animator.GetInteger("bad"), 0);
  // Entries are counted from one in this message: "int|bad|x" is the sixth of six. The text of the
  // entry itself is kept out of the log, as the next check shows.
  EXPECT_TRUE(runtime.Logged("AnimatorAdapt: bad parameter entry 6"));
  EXPECT_FALSE(runtime.Logged("int|bad|x"));

  auto& target = GameObject::Create("Target");
  std::vector<std::string> seen;
  CallbackAdaptConfig landscape;
  landscape.param = "wide";
  CallbackAdaptConfig portrait;
  portrait.param = "tall";
  auto& callback = Add<CallbackAdapt>(target, landscape, portrait);
  // Listeners go on the adapter's own configurations, reached after Add has assigned them, and not
  // on the local ones. Add has already applied the portrait side by then, so that call is not
  // seen.
  auto token = callback.PortraitConfig->changeCallback.AddListener(
      [&seen](const std::string& text) { seen.push_back(text); });
  auto other = callback.LandscapeConfig->changeCallback.AddListener(
      [&seen](const std::string& text) { seen.push_back(text); });
  Screen(1280, 720);
  runtime.Frame();
  // The screen is still landscape: calling this directly applies the portrait side whatever the
  // screen's shape, which gives the "tall" after the "wide".
  callback.ApplyPortraitConfig();
  EXPECT_EQ(seen, (std::vector<std::string>{"wide", "tall"}));
}

TEST_F(ScreenAdaptTest, AdaptersInTemplatesCarryBothConfigurations) {
  // A dotted attribute sets one field inside a configuration, so the fields not named here keep
  // their defaults.
  const std::string text = R"(<template><node name="Root"><RectTransform/>
      <RectTransformAdapt PortraitConfig.sizeDelta="100,200" LandscapeConfig.sizeDelta="300,50"
        LandscapeConfig.useIsActive="true" LandscapeConfig.isActive="false"/>
      <ScreenAdaptComponent scaleOfLandScape="2,2,1" scaleOfPortrait="0.5,0.5,1"/>
    </node></template>)";
  auto& stored = qm::ui::TemplateLoader::Current().LoadText(text, "adapt.xml");
  auto& root = qm::engine::Instantiate(stored);
  // Checked without a frame: an adapter from a template has its configurations when it registers,
  // and applies the portrait one at once.
  EXPECT_EQ(qm::ui::RectOf(root)->SizeDelta(), (qm::engine::Vector2{100, 200}));
  Screen(1280, 720);
  runtime.Frame();
  EXPECT_EQ(qm::ui::RectOf(root)->SizeDelta(), (qm::engine::Vector2{300, 50}));
  EXPECT_FALSE(root.ActiveSelf());
}

TEST_F(ScreenAdaptTest, ScreenAdaptComponentScalesBothLandscapesAlikeAndBothPortraitsAlike) {
  struct Case {
    ScreenOrientation start;
    ScreenOrientation turned;
    float startScale;
    float turnedScale;
  };
  const Case cases[] = {
      {ScreenOrientation::LandscapeRight, ScreenOrientation::PortraitUpsideDown, 2, 0.5f},
      {ScreenOrientation::LandscapeLeft, ScreenOrientation::Portrait, 2, 0.5f},
      {ScreenOrientation::PortraitUpsideDown, ScreenOrientation::LandscapeRight, 0.5f, 2},
  };
  for (const auto& c : cases) {
    // Set before the component exists, so its first frame already starts from this orientation.
    runtime.Device().SetOrientation(c.start);
    auto& object = GameObject::Create("Scaled");
    auto& component = object.AddComponent<ScreenAdaptComponent>();
    component.scaleOfLandScape = {2, 2, 1};
    component.scaleOfPortrait = {0.5f, 0.5f, 1};
    std::vector<ScreenOrientation> changes;
    component.onOrientationChange = [&changes](ScreenOrientation o) { changes.push_back(o); };
    runtime.Frame();
    // In the first case LandscapeRight gives 2 here, and turning to PortraitUpsideDown gives 0.5
    // below.
    EXPECT_EQ(object.GetTransform().LocalScale().x, c.startScale);
    runtime.Device().SetOrientation(c.turned);
    runtime.Frame();
    EXPECT_EQ(object.GetTransform().LocalScale().x, c.turnedScale);
    EXPECT_EQ(component.ScreenOrientation(), c.turned);
    // The starting orientation is not reported as a change, although the callback was in place
    // before the first frame.
    EXPECT_EQ(changes, (std::vector<ScreenOrientation>{c.turned}));
    // The callback refers to a vector that ends with this pass, so it is taken off before the
    // object is destroyed.
    component.onOrientationChange = nullptr;
    object.Destroy();
    runtime.Frame();
  }
}

}  // namespace
}  // namespace ZaraDuz::testing

#include <gtest/gtest.h>

#include <limits>

#include "launcher/loading/remote_inspector.h"
#include "launcher/loading/simple_animation.h"
#include "launcher/loading/singleton_canvas.h"
#include "launcher/loading/singleton_container.h"
#include "loading_fixture.h"
#include "platform/ports/developer_console.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/template_loader.h"

namespace Builtin::Common::UI {
namespace {

using Builtin::Runtime::testing::LoadingTest;
using std::chrono::milliseconds;

class SharedRootsTest : public LoadingTest {
 protected:
  qm::engine::GameObject& CanvasRoot(const std::string& orders) {
    auto& root = qm::ui::TemplateLoader::Current().LoadText(
        R"(<template><node name="Canvases"><SingletonCanvas canvasTemplate="@Template" orderCanvas=")" +
            orders +
            R"("/><node name="Template" active="false"><RectTransform/><Canvas/></node></node></template>)",
        "canvases.xml");
    return qm::engine::Instantiate(root);
  }
};

TEST_F(SharedRootsTest, CanvasesAreMadeOncePerTypeAndALaterCopyRemovesItself) {
  auto& first = CanvasRoot("Loading:900,Popup:1000");
  ASSERT_NE(SingletonCanvas::Get(CanvasType::Loading), nullptr);
  EXPECT_EQ(SingletonCanvas::Get(CanvasType::Loading)->SortingOrder(), 900);
  EXPECT_EQ(SingletonCanvas::Get(CanvasType::Popup)->Owner().Name(), "Popup");
  EXPECT_EQ(SingletonCanvas::Get(CanvasType::Dialog), nullptr);
  auto* loading = SingletonCanvas::Get(CanvasType::Loading);

  // A second scene with its own: the first one's canvases stay, across the load too.
  runtime.Engine().RegisterScene("second", [this](qm::engine::Scene&) { CanvasRoot("Loading:5"); });
  runtime.Engine().LoadScene("second");
  runtime.Frame();
  EXPECT_EQ(SingletonCanvas::Get(CanvasType::Loading), loading);
  EXPECT_EQ(SingletonCanvas::instance()->Owner().Name(), first.Name());
  EXPECT_EQ(loading->SortingOrder(), 900);
}

TEST_F(SharedRootsTest, ATypeListedTwiceFailsAtItsSecondEntry) {
  CanvasRoot("Dialog:1,Dialog:2,TopTips:3");
  EXPECT_EQ(SingletonCanvas::Get(CanvasType::Dialog)->SortingOrder(), 1);
  EXPECT_EQ(SingletonCanvas::Get(CanvasType::TopTips), nullptr);
  EXPECT_TRUE(runtime.Logged("listed twice"));
}

class ContainerTest : public SharedRootsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ContainerTest, CopiesItsTemplateAndSwitchesTheConsoleOnlyForRemoteDebug) {
  const std::string remoteDebug = GetParam();
  PutBuild(R"({"appParams": {"remoteDebug": ")" + remoteDebug + "\"}}");
  auto& root = Make("Builtin/Prefabs/SingletonContainer");
  Make("Builtin/Prefabs/SingletonContainer");  // a later copy removes itself
  runtime.Frame();
  ASSERT_EQ(SingletonContainer::instance()->Owner().Name(), root.Name());
  EXPECT_EQ(runtime.Engine().FindObjectsOfType<SingletonContainer>(true).size(), 1u);
  auto* copy = root.Find("Services(Clone)");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->ActiveSelf());
  auto* inspector = copy->GetComponentInChildren<RemoteInspector>(true);
  ASSERT_NE(inspector, nullptr);
  auto& console = qm::ports::DeveloperConsole::Current();
  const bool on = remoteDebug == "TRUE";
  EXPECT_EQ(inspector->IsActiveAndEnabled(), on);
  EXPECT_EQ(console.Enabled(), on);
  bool registered = false;
  for (const auto& command : console.Commands())
    registered = registered || (command.name == "seturl" && command.category == "BuiltinCommand");
  EXPECT_EQ(registered, on);
}

INSTANTIATE_TEST_SUITE_P(RemoteDebug, ContainerTest, ::testing::Values("TRUE", "false"));

TEST_F(SharedRootsTest, TheAnimationAdvancesEveryIntervalAndWraps) {
  auto& object = qm::engine::GameObject::Create("Quill");
  auto& animation = object.AddComponent<SimpleAnimation>();
  auto& image = *object.GetComponent<qm::ui::Image>();  // added for it
  animation.SetSpritesText("a.svg|b.svg|c.svg");
  animation.interval = 0.1f;
  runtime.Frame(milliseconds(60));
  EXPECT_EQ(image.GetSprite(), nullptr);
  runtime.Frame(milliseconds(60));
  EXPECT_EQ(image.GetSprite()->path, "b.svg");  // the first change shows the second
  runtime.Frame(milliseconds(100));
  EXPECT_EQ(image.GetSprite()->path, "c.svg");
  runtime.Frame(milliseconds(100));
  EXPECT_EQ(image.GetSprite()->path, "a.svg");
  EXPECT_EQ(animation.index, 0);

  // An index out of range, as a template may set it, starts over at the first sprite.
  for (const std::int32_t outside : {-4, 3, std::numeric_limits<std::int32_t>::max()}) {
    animation.index = outside;
    runtime.Frame(milliseconds(100));
    EXPECT_EQ(image.GetSprite()->path, "a.svg") << outside;
  }
}

}  // namespace
}  // namespace Builtin::Common::UI

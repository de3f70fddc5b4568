#include "platform/engine/templates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/event.h"
#include "platform/engine/messages.h"
#include "platform/engine/type_registry.h"
#include "support/engine_fixture.h"

namespace qm::engine {
namespace {

// A widget-like component with described state, a reference and a run-time listener.
struct Label : Component {
  std::string text;
  int size = 12;
  Handle<GameObject> target;
  Event<> changed;  // run-time listeners: never copied
  int created = 0;
  std::vector<std::string> received;

  const std::string& Text() const { return text; }
  void SetText(std::string value) { text = std::move(value); }
  void OnCreated() override { ++created; }
  void Refresh() { received.push_back("Refresh"); }
  void SetCaption(const std::string& value) { received.push_back("SetCaption " + value); }
};

// Inherits the label's properties and messages.
struct Title : Label {
  bool bold = false;
  std::string legacy = "old";
};

struct TemplatesTest : ::testing::Test {
  testing::EngineRuntime runtime;
  Engine& engine = runtime.Engine();
  TypeRegistry& registry = runtime.Get().Get<TypeRegistry>();
  Templates& templates = runtime.Get().Get<Templates>();

  void SetUp() override {
    registry.Register<Label>("Quillmarsh.Tests.Label")
        .Property("text", &Label::Text, &Label::SetText)
        .Field("size", &Label::size)
        .Field("target", &Label::target)
        .Message("Refresh", &Label::Refresh)
        .Message("SetCaption", &Label::SetCaption);
    registry.Register<Title>("Quillmarsh.Tests.Title")
        .Base<Label>()
        .Field("bold", &Title::bold)
        .Field("legacy", &Title::legacy, {.obsolete = true, .browsable = false});
  }
};

TEST_F(TemplatesTest, DescribesTypesWithInheritedOrderedProperties) {
  const TypeInfo* title = registry.Find("Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title, registry.Find("Quillmarsh.Tests.Title"));
  EXPECT_EQ(title->Base(), registry.Find<Label>());
  std::vector<std::string> names;
  for (const PropertyInfo* property : title->Properties())
    names.push_back(property->name);
  EXPECT_EQ(names, (std::vector<std::string>{"text", "size", "target", "bold", "legacy"}));
  EXPECT_TRUE(title->FindProperty("legacy")->obsolete);
  EXPECT_FALSE(title->FindProperty("legacy")->browsable);
  EXPECT_EQ(title->FindProperty("size")->kind, ValueKind::Int);
  EXPECT_NE(title->FindMessage("Refresh"), nullptr);

  // Filling a component by run-time type, as the template loader does.
  auto& object = GameObject::Create("Heading");
  Component& made = registry.AddComponent(object, "Title");
  title->FindProperty("text")->set(made, std::string("Hello"));
  title->FindProperty("size")->set(made, std::int64_t{30});
  EXPECT_EQ(static_cast<Title&>(made).text, "Hello");
  EXPECT_EQ(static_cast<Title&>(made).size, 30);
  EXPECT_EQ(registry.GetComponent(object, *registry.Find("Label")), &made);
  try {
    title->FindProperty("size")->set(made, std::string("big"));
    ADD_FAILURE() << "a text went into an integer";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(),
                 "property 'size' of Quillmarsh.Tests.Label: expected an integer, got a text");
  }
  EXPECT_THROW(registry.AddComponent(object, "Nope"), ArgumentError);
}

TEST_F(TemplatesTest, InstantiatesUnderAParentKeepingLocalLayoutAndRunsHooksAfterTheWholeCopy) {
  GameObject& root = templates.CreateRoot("Dialog");
  root.GetTransform().SetLocalPosition({5, 6, 0});
  GameObject& body = GameObject::Create("Body", &root);
  GameObject& hidden = GameObject::Create("Hint", &body);
  hidden.SetActive(false);
  auto& label = body.AddComponent<Label>();
  label.text = "Sign in";
  label.target = Handle<GameObject>(hidden);
  EXPECT_EQ(label.created, 0);  // a template runs no hooks
  templates.Add("Prefabs/Dialog", root);

  GameObject& canvas = GameObject::Create("Canvas");
  canvas.GetTransform().SetLocalPosition({100, 0, 0});
  GameObject& copy = templates.Instantiate("Prefabs/Dialog", &canvas);
  EXPECT_EQ(copy.Name(), "Dialog(Clone)");
  EXPECT_EQ(copy.Parent(), &canvas);
  EXPECT_EQ(copy.GetTransform().LocalPosition(), (Vector3{5, 6, 0}));
  auto* copied = copy.Find("Body")->GetComponent<Label>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->text, "Sign in");
  EXPECT_EQ(copied->created, 1);
  // The inner reference points into the copy, not at the template.
  EXPECT_EQ(copied->target.TryGet(), copy.Find("Body/Hint"));
  EXPECT_FALSE(copy.Find("Body/Hint")->ActiveSelf());
  EXPECT_THROW(templates.Instantiate("Prefabs/Missing"), MissingObjectError);
}

TEST_F(TemplatesTest, ClonesALiveSubtreeWithoutRunTimeListeners) {
  GameObject& list = GameObject::Create("List");
  GameObject& row = GameObject::Create("Row", &list);
  auto& title = row.AddComponent<Title>();
  title.text = "first";
  title.bold = true;
  title.legacy = "kept away";
  int heard = 0;
  auto subscription = title.changed.Subscribe([&] { ++heard; });

  GameObject& copy = Instantiate(row, &list);
  auto* cloned = copy.GetComponent<Title>();
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->text, "first");
  EXPECT_TRUE(cloned->bold);
  EXPECT_EQ(cloned->legacy, "old");  // obsolete: not copied
  cloned->changed.Raise();
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(list.ChildCount(), 2u);
}

TEST_F(TemplatesTest, LoadsTemplatesOnDemandThroughTheLoader) {
  int loads = 0;
  templates.SetLoader([&](std::string_view path) -> GameObject* {
    if (path != "Prefabs/Toast") return nullptr;
    ++loads;
    return &templates.CreateRoot("Toast");
  });
  EXPECT_NE(templates.Find("Prefabs/Toast"), nullptr);
  EXPECT_NE(templates.Find("Prefabs/Toast"), nullptr);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(templates.Find("Prefabs/Other"), nullptr);
}

TEST_F(TemplatesTest, DeliversMessagesByPathToInheritedMethods) {
  GameObject& hub = GameObject::Create("AgentHub");
  GameObject& agent = GameObject::Create("PayAgent_0", &hub);
  auto& title = agent.AddComponent<Title>();
  EXPECT_EQ(SendMessage("AgentHub/PayAgent_0", "SetCaption", "A1;P9"), 1);
  EXPECT_EQ(SendMessage("AgentHub/PayAgent_0", "Refresh"), 1);
  EXPECT_EQ(title.received, (std::vector<std::string>{"SetCaption A1;P9", "Refresh"}));
  EXPECT_EQ(SendMessage("AgentHub/PayAgent_0", "Unknown"), 0);
  EXPECT_TRUE(runtime.Logged("Unknown has no receiver"));
  EXPECT_EQ(SendMessage("AgentHub/Nobody", "Refresh"), 0);

  // From another thread: delivered on the main thread at the next frame.
  std::thread([] { PostMessage("AgentHub/PayAgent_0", "SetCaption", "late"); }).join();
  EXPECT_EQ(title.received.size(), 2u);
  runtime.Frame();
  EXPECT_EQ(title.received.back(), "SetCaption late");
}

}  // namespace
}  // namespace qm::engine

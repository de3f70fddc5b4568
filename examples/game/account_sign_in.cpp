#include "account_sign_in.h"

#include "account_session.h"
#include "platform/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/templates.h"
#include "platform/text/enum_names.h"
#include "platform/ui/button.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/text.h"

namespace orvane {
namespace {

// Over the menu, under the SDK's own windows, so its login window and toasts show above it.
constexpr const char* kTemplateXml = R"xml(
<template>
  <node name="SignIn">
    <RectTransform/>
    <Canvas sortingOrder="100"/>
    <CanvasScaler referenceResolution="1080,1920" matchWidthOrHeight="0.5"/>
    <node name="Scrim">
      <RectTransform anchorMin="0,0" anchorMax="1,1" sizeDelta="0,0"/>
      <Image color="$color.scrim"/>
    </node>
    <node name="Card">
      <RectTransform anchorMin="0,0.5" anchorMax="1,0.5" sizeDelta="-160,0"/>
      <Image color="$color.surface" radius="$radius.card"/>
      <VerticalLayoutGroup padding="56,56,64,56" spacing="28" childControlWidth="true" childControlHeight="true" childForceExpandWidth="true" childForceExpandHeight="false"/>
      <ContentSizeFitter verticalFit="PreferredSize"/>
      <node name="Title">
        <Text text="Sign in to Orvane" fontSize="$type.title" fontStyle="Bold" color="$color.text" alignment="MiddleCenter"/>
      </node>
      <node name="Hint">
        <Text text="Your progress is kept with your account." fontSize="$type.caption" color="$color.textSecondary" alignment="MiddleCenter"/>
      </node>
      <node name="Choices">
        <RectTransform sizeDelta="0,0"/>
        <VerticalLayoutGroup spacing="24" childControlWidth="true" childControlHeight="true" childForceExpandWidth="true" childForceExpandHeight="false"/>
      </node>
      <node name="Status" active="false">
        <Text text="" fontSize="$type.caption" color="$color.danger" alignment="MiddleCenter"/>
      </node>
    </node>
    <node name="Templates" active="false">
      <RectTransform/>
      <include src="ui/fragments/primary_button" name="Choice"/>
    </node>
  </node>
</template>
)xml";

qm::ui::Text& TextAt(qm::engine::GameObject& root, const char* path) {
  auto* object = root.Find(path);
  auto* text = object ? object->GetComponent<qm::ui::Text>() : nullptr;
  if (!text) throw qm::MissingObjectError(std::string("the sign-in screen has no text at ") + path);
  return *text;
}

}  // namespace

AccountSignIn* AccountSignIn::TryInstance() {
  auto* object = qm::engine::Engine::Current().Find(kObjectName);
  return object ? object->GetComponent<AccountSignIn>() : nullptr;
}

AccountSignIn& AccountSignIn::Show(const std::vector<Choice>& choices) {
  Close();
  auto& templates = qm::engine::Templates::Current();
  if (!templates.Find(kTemplate)) {
    templates.Add(kTemplate,
                  qm::ui::TemplateLoader::Current().LoadText(kTemplateXml, "orvane/sign_in.xml"));
  }
  auto& screen = templates.Instantiate(kTemplate).AddComponent<AccountSignIn>();
  auto& root = screen.Owner();
  auto* item = root.Find("Templates/Choice");
  auto* list = root.Find("Card/Choices");
  if (!item || !list) throw qm::MissingObjectError("the sign-in screen has no choice template");
  for (const auto& choice : choices) {
    auto& button = qm::engine::Instantiate(*item, list);
    button.SetName(ChoiceName(choice.kind));
    button.SetActive(true);
    TextAt(button, "Text").SetText(choice.label);
    button.GetComponent<qm::ui::Button>()
        ->OnClick()
        .AddListener([kind = choice.kind] {
          if (auto* session = AccountSession::Current()) session->SignIn(kind);
        })
        .Detach();
  }
  if (choices.empty()) screen.SetStatus("This build offers no way to sign in.");
  return screen;
}

void AccountSignIn::Close() {
  auto* screen = TryInstance();
  if (!screen) return;
  // Renamed at once: the object goes at the end of the frame, and a new screen may open first.
  auto& root = screen->Owner();
  root.SetName("SignIn(closed)");
  root.SetActive(false);
  root.Destroy();
}

void AccountSignIn::SetStatus(const std::string& text) {
  auto& status = TextAt(Owner(), "Card/Status");
  status.SetText(text);
  // An empty line would leave a gap under the buttons.
  status.Owner().SetActive(!text.empty());
}

std::string AccountSignIn::ChoiceName(UniversalSdkType kind) {
  return qm::EnumName(kind);
}

}  // namespace orvane

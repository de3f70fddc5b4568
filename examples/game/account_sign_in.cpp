/*
 * Builds the sign-in overlay from XML and keeps no pointer to it: TryInstance finds the open
 * screen again by its object name. Show closes an open screen, instantiates a new one and clones
 * one button from a template for each choice. A click hands its kind to the current session, which
 * reports back through SetStatus and SetDimmed and closes the screen on success.
 */
#include "account_sign_in.h"

#include "account_session.h"
#include "platform/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/text/enum_names.h"
#include "screens.h"

namespace orvane {
namespace {

constexpr const char* kCard = R"xml(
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
      </node>)xml";

constexpr const char* kTemplates = R"xml(
      <include src="ui/fragments/primary_button" name="Choice"/>)xml";

}  // namespace

AccountSignIn* AccountSignIn::TryInstance() {
  // Null covers both a missing object and an object without this component.
  auto* object = qm::engine::Engine::Current().Find(kObjectName);
  return object ? object->GetComponent<AccountSignIn>() : nullptr;
}

AccountSignIn& AccountSignIn::Show(const std::vector<Choice>& choices) {
  Close();
  auto& screen =
      InstantiateScreen(kTemplate, OverlayXml("SignIn", kCard, kTemplates), "orvane/sign_in.xml")
          .AddComponent<AccountSignIn>();
  auto& root = screen.Owner();
  auto* item = root.Find("Templates/Choice");
  auto* list = root.Find("Card/Choices");
  // The paths follow the node names in kCard and kTemplates, so renaming a node there ends in this
  // throw.
  if (!item || !list) throw qm::MissingObjectError("the sign-in screen has no choice template");
  for (const auto& choice : choices) {
    auto& button = qm::engine::Instantiate(*item, list);
    button.SetName(ChoiceName(choice.kind));
    button.SetActive(true);
    TextAt(button, "Text").SetText(choice.label);
    // The kind is copied into the handler because choice refers into the caller's vector, which
    // need not outlive this call; the session is looked up at click time.
    ButtonAt(button, "")
        .OnClick()
        .AddListener([kind = choice.kind] {
          if (auto* session = AccountSession::Current()) session->SignIn(kind);
        })
        .Detach();
  }
  // Without this line an empty list would leave a card with no buttons and no explanation.
  if (choices.empty()) screen.SetStatus("This build offers no way to sign in.");
  return screen;
}

void AccountSignIn::Close() {
  auto* screen = TryInstance();
  if (!screen) return;
  CloseScreen(screen->Owner());
}

void AccountSignIn::SetStatus(const std::string& text) {
  auto& status = TextAt(Owner(), "Card/Status");
  status.SetText(text);
  // An empty line would leave a gap under the buttons.
  status.Owner().SetActive(!text.empty());
}

void AccountSignIn::SetDimmed(bool dimmed) {
  if (auto* scrim = Owner().Find("Scrim")) scrim->SetActive(dimmed);
}

std::string AccountSignIn::ChoiceName(UniversalSdkType kind) {
  return qm::EnumName(kind);
}

}  // namespace orvane

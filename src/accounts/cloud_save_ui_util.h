#pragma once

// The hub between the password-account logic and the login window's views: add a saved account,
// open the bind-phone view, pre-fill the registration views, show the login view, flag two
// password entries that differ, attach a localization term to a text widget. Also the resend
// countdown that a view runs on its send-code button after a code was sent.
//
// Handlers are added and removed from any thread; requests and countdowns run on the main thread.

#include <functional>
#include <string>

#include "accounts/multicast.h"
#include "platform/engine/handle.h"

namespace qm::engine {
class GameObject;
}  // namespace qm::engine

namespace Quillmarsh::Services::Accounts::Utils {

class CloudSaveUiUtil {
 public:
  struct Slots {
    Multicast<void(const std::string&)> AddAccountViewAction;
    Multicast<void(const std::function<void()>&)> OpenBindPhoneViewAction;
    Multicast<void()> HideBindPhoneViewAction;
    Multicast<void(const std::string&)> SetRegisteViewAccountAction;
    Multicast<void()> OpenLoginViewAction;
    Multicast<void()> PasswordDiffAction;
    // A text widget's object and the term to keep it in.
    Multicast<void(const qm::engine::Handle<qm::engine::GameObject>&, const std::string&)>
        AddLocalizeAction;
  };

  static Slots& Actions();

  static void OnAddAccountViewAction(const std::string& account);
  static void OnOpenBindPhoneViewAction(std::function<void()> callback);
  static void OnSetRegisteViewAccountAction(const std::string& account);
  static void OnOpenLoginViewAction();
  static void OnPasswordDiffAction();
  // A failing handler reaches the caller.
  static void AddLocalize(const qm::engine::Handle<qm::engine::GameObject>& text,
                          const std::string& term);
};

}  // namespace Quillmarsh::Services::Accounts::Utils

// The facade's web pages (binding a phone or an e-mail, deleting the account), its binding and
// inspection of outside accounts, and its phone verification.

#include <chrono>

#include "accounts/account_sdk.h"
#include "accounts/account_sdk_controller.h"
#include "accounts/account_ui.h"
#include "platform/async/observable_errors.h"
#include "platform/async/observable_sources.h"
#include "platform/async/observable_time.h"
#include "platform/async/observable_transforms.h"
#include "platform/async/subject.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/http/url.h"
#include "platform/json/binder.h"
#include "platform/json/errors.h"
#include "platform/json/parser.h"
#include "platform/json/value.h"
#include "platform/settings/settings.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/util/crypt_util.h"
#include "service_core/core_facade/sdk_context.h"
#include "web_view/web_view_client.h"

namespace Quillmarsh::Services::Accounts {
namespace {

using Webview::WebViewClient;
namespace Records = UserAuthService;

// One operation's handlers on the shared web-view client; replaced by its next call.
struct PageHandlers {
  qm::SubscriptionBag bindPhone;
  qm::SubscriptionBag bindEmail;
  qm::SubscriptionBag logOff;
};
PageHandlers& Handlers() {
  return qm::Runtime::Current().Get<PageHandlers>();
}

// The origin of the account pages: another page gets neither the token nor a say.
class TrustedOrigin {
 public:
  explicit TrustedOrigin(const std::string& endpoint)
      : origin_(qm::http::Url::OriginOf(endpoint)) {}

  bool Holds(const std::string& address) const {
    return origin_ && qm::http::Url::OriginOf(address) == origin_;
  }
  // The page that sent the message is on the origin, and the view has not begun to leave it: a
  // page that is being left, or one that is loading in its place, has no say.
  bool Sent(const WebViewClient& view, const WebViewClient::JSMessage& message) const {
    if (Holds(message.PageUrl) && Holds(view.CurrentUrl())) return true;
    qm::Log::Warning("A message from a page that is not an account page is ignored: " +
                     message.Path);
    return false;
  }

 private:
  std::optional<std::string> origin_;
};

// The endpoint the pages come from: the test one when the shared client talks to the internal
// test domain (an empty domain matches nothing).
std::string Endpoint(const Core::QuillmarshServiceCore& core) {
  const auto& settings = qm::Settings::Current();
  const auto& domain = settings.internalTestDomain;
  const auto base = core.Client()->Client->AsHttpClient()->BaseAddress();
  if (!domain.empty() && base && base->Host().ends_with(domain)) return settings.accountsTestUrl;
  return settings.accountsUrl;
}

// `text` as the body of a single-quoted script string; ordinary tokens stay as they are.
std::string ScriptString(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = text[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\'':
        out += "\\'";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '<':
        out += "\\x3C";
        break;
      default:
        if (c < 0x20) {
          static constexpr char kHex[] = "0123456789ABCDEF";
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else if (c == 0xE2 && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string SignInScript(const std::string& token) {
  const auto cookie = "document.cookie = 'session=" + ScriptString(token) + "; path=/';";
  return "!document ? window.onload = function() { " + cookie + " } : " + cookie;
}

// Runs the script that holds the token, while the view is on the origin: a navigation away
// changes the view's page as soon as it starts. False when it was not run.
bool RunSignInScript(WebViewClient& client, const TrustedOrigin& trusted,
                     const std::string& script) {
  if (!trusted.Holds(client.CurrentUrl())) {
    qm::Log::Warning("The page left the account pages: the sign-in script is not run");
    return false;
  }
  client.EvaluateJavaScript(script, [](WebViewClient&, const WebViewClient::JSEvaluateResult& r) {
    // The result would be the cookie text, with the token in it: only its code is logged.
    qm::Log::Info(r.IsOk ? "执行 JS 成功 " + r.ResultCode : std::string("执行 JS 失败"));
  });
  return true;
}

std::string ClientText(const WebViewClient& client) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(&client));
}

std::optional<std::string> Arg(const WebViewClient::JSMessage& message, const std::string& key) {
  if (!message.Args) return std::nullopt;
  const auto found = message.Args->find(key);
  if (found == message.Args->end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> Details(const WebViewClient::JSMessage& message) {
  const auto data = Arg(message, "data");
  if (!data) return std::nullopt;
  return ZaraDuz::Util::CryptUtil::DecodeBase64(
      ZaraDuz::Util::CryptUtil::ConvertBase64URL2Base64(*data));
}

Webview::OverrideWebviewSetting PageSettings(const Core::QuillmarshServiceCore& core) {
  Webview::OverrideWebviewSetting settings;
  settings.WebviewOrientation = Webview::WebviewOrientation::Portrait;
  const auto config = core.GameConfig();
  settings.OpenPdns = config && config->Distro && config->Distro->BuildConfig &&
                      config->Distro->BuildConfig->usePDns;
  settings.IsFade = true;
  settings.IsShowToolBar = true;
  return settings;
}

struct BindingPage {
  std::string kind;  // "phone" or "email"
  std::string state = "2";
  std::optional<std::string> resultData = "Cancel";
};

std::shared_ptr<Sdk::AccountStateManager> Manager() {
  auto manager = Sdk::AccountStateManager::Instance();
  if (!manager) throw qm::MissingObjectError("the accounts facade is not bootstrapped");
  return manager;
}

// Whether a page's report may act: the session that opened the page is still current.
bool ForSession(const qm::OwnerTicket& session, std::string_view what) {
  try {
    session.Check(what);
    return true;
  } catch (const qm::OwnerEndedError&) {
    return false;
  }
}

void RaiseBind(const std::string& kind, const std::string& state,
               const std::optional<std::string>& data) {
  if (kind == "phone") {
    Sdk::SdkEvents::BindPhone(state, data.value_or(""));
  } else {
    Sdk::SdkEvents::BindEmail(state, data.value_or(""));
  }
}

// Opens a binding page ("phone" or "email") on the shared client with fresh handlers.
void OpenBindingPage(const std::shared_ptr<Core::QuillmarshServiceCore>& core,
                     qm::SubscriptionBag& handlers, const std::string& kind,
                     const std::string& path) {
  auto client = core->WebViewClient();
  const auto endpoint = Endpoint(*core);
  const TrustedOrigin trusted(endpoint);
  const auto script = SignInScript(core->Context()->Token().value_or(""));
  auto page = std::make_shared<BindingPage>();
  page->kind = kind;
  // The page binds to the account that opened it; its reports count only while that session lasts.
  const auto session = Manager()->CurrentSession();
  handlers.Clear();
  auto loaded = std::make_shared<qm::Subscription>();
  *loaded = client->OnPageLoadFinish.Subscribe(
      [loaded, script, trusted](WebViewClient& view, int status, const std::string& url) {
        qm::Log::Info("webview load finish WebViewClient" + ClientText(view) +
                      " ,statusCode:" + std::to_string(status) + " url:" + url);
        // The first load of the page that the view is known to be on only: a late report
        // of a page already left neither runs it nor uses it up.
        if (trusted.Holds(url) && RunSignInScript(view, trusted, script)) loaded->Reset();
      });
  handlers += client->OnJSMessageReceived.Subscribe([page, script, trusted, session](
                                                        WebViewClient& view,
                                                        const WebViewClient::JSMessage& message) {
    qm::Log::Info("webview message received WebViewClient" + ClientText(view) +
                  ", message: " + message.Path);
    if (!trusted.Sent(view, message)) return;
    if (!ForSession(session, "a binding page's message")) return;
    const auto action = Arg(message, "action-name").value_or("");
    if (message.Path == "send-message" && action == "bind-" + page->kind + "-success") {
      page->state = "0";
      const auto details = Details(message);
      qm::Log::Info("received bind-" + page->kind + "-succes message, Invoke OnBind" +
                    (page->kind == "phone" ? "Phone" : "Email") +
                    " Detatils:" + details.value_or(""));
      auto manager = Sdk::AccountStateManager::Instance();
      if (manager && details) {
        try {
          const auto value = qm::json::Parse(*details);
          const auto* field = value.IsObject() ? value.AsObject().Find(page->kind) : nullptr;
          if (field && field->IsString()) {
            (page->kind == "phone" ? manager->State->User->Phone : manager->State->User->Email) =
                field->AsString();
          }
        } catch (const qm::json::Error& e) {
          qm::Log::Error(std::string("JSON 格式错误: ") + e.what());
        } catch (const std::exception& e) {
          qm::Log::Error(std::string("发生错误: ") + e.what());
        }
      }
      page->resultData = details;
      RaiseBind(page->kind, "0", details);
    } else if (message.Path == "send-message" && action == "bind-" + page->kind + "-failure") {
      page->state = "1";
      page->resultData = Details(message);
      qm::Log::Info("received bind-" + page->kind +
                    "-failure message, detatils:" + page->resultData.value_or(""));
    } else if (message.Path == "refresh-token") {
      qm::Log::Info("received refresh-token message, login again");
      RunSignInScript(view, trusted, script);
    }
  });
  auto* bag = &handlers;  // a runtime slot's member: it outlives the client's handlers
  handlers += client->OnWebviewShouldClose.Subscribe([page, bag](WebViewClient&) {
    if (page->state != "0") RaiseBind(page->kind, page->state, page->resultData);
    bag->Clear();
    return true;
  });
  handlers += client->OnWebviewReleased.Subscribe([bag](WebViewClient&) { bag->Clear(); });
  handlers += qm::Subscription([loaded] { loaded->Reset(); });
  if (!client->ShowOrCreateWebview(endpoint + path + core->Context()->DistroId(),
                                   PageSettings(*core))) {
    handlers.Clear();  // a refused open keeps nothing attached
  }
}

}  // namespace

std::string AccountSdk::GetLogOffURL() {
  return qm::Settings::Current().accountsUrl + "/logoff-account";
}

void AccountSdk::BindPhone() {
  OpenBindingPage(core_, Handlers().bindPhone, "phone",
                  "/loading?redirectTo=/bind-phone?distroId=");
}

void AccountSdk::BindEmail() {
  OpenBindingPage(core_, Handlers().bindEmail, "email",
                  "/loading?redirectTo=/bind-email?distroId=");
}

void AccountSdk::LogOff() {
  auto client = core_->WebViewClient();
  const auto endpoint = Endpoint(*core_);
  const TrustedOrigin trusted(endpoint);
  const auto script = SignInScript(core_->Context()->Token().value_or(""));
  // Its report deletes the account that opened it, and logs out only that session.
  const auto session = Manager()->CurrentSession();
  auto& handlers = Handlers().logOff;
  handlers.Clear();
  handlers += client->OnPageLoadFinish.Subscribe(
      [script, trusted](WebViewClient& view, int status, const std::string& url) {
        qm::Log::Info("webview loaq finish WebViewClient" + ClientText(view) +
                      " ,statusCode:" + std::to_string(status) + " url:" + url);
        if (trusted.Holds(url)) RunSignInScript(view, trusted, script);
      });
  handlers += client->OnJSMessageReceived.Subscribe(
      [script, trusted, session](WebViewClient& view, const WebViewClient::JSMessage& message) {
        if (!trusted.Sent(view, message)) return;
        if (!ForSession(session, "the deletion page's message")) return;
        if (message.Path == "logoff-finished") {
          const auto state = Arg(message, "type").value_or("unknown");
          qm::Log::Info("received logoff-finished message, state:" + state);
          Manager()->Events->OnLogoffAction(true, Sdk::LogOffExtra{.Extra = "", .State = state});
          qm::Log::Info("received logoff-finished message,do logout");
          AccountSdkController::LogoutAll();
        } else if (message.Path == "refresh-token") {
          qm::Log::Info("received refresh-token message, login again");
          RunSignInScript(view, trusted, script);
        }
      });
  auto* bag = &handlers;
  handlers += client->OnWebviewReleased.Subscribe([bag](WebViewClient&) { bag->Clear(); });
  if (!client->ShowOrCreateWebview(endpoint + "/loading?redirectTo=/new-logoff-account?distroId=" +
                                       core_->Context()->DistroId(),
                                   PageSettings(*core_))) {
    handlers.Clear();
  }
}

qm::Observable<AccountSdk::BindGenericResult> AccountSdk::Bind(UniversalSdkType type,
                                                               std::string extra) {
  auto manager = Manager();
  auto kind = type == UniversalSdkType::Unknown ? manager->Config->GetDefaultGrantTypeKey() : type;
  if (kind == UniversalSdkType::Unknown) throw qm::ArgumentError("invalid grantType config");
  if (kind == UniversalSdkType::Email || kind == UniversalSdkType::Phone ||
      kind == UniversalSdkType::AccountName) {
    throw qm::NotImplementedError("binding a password account is not available");
  }
  using Failure = Core::Failure<BindErrorKind>;
  auto err = [](BindErrorKind k, std::exception_ptr e) {
    Failure failure;
    failure.Error = k;
    failure.Exception = std::move(e);
    return ErrItem<std::shared_ptr<Sdk::SdkState>, Failure>(std::move(failure));
  };
  const auto name = qm::EnumName(kind);
  auto profile = manager->Client->UserProfile;
  // The credential and the binding act only for the session that asked: another account must not
  // be bound with it, nor get its profile.
  const auto session = manager->CurrentSession();
  auto flow =
      AgentLogin(kind, std::move(extra))
          .SelectMany([kind, name, profile, err,
                       session](const AgentLoginResult& r) -> qm::Observable<BindGenericResult> {
            session.Check("the agent's credential for a binding");
            qm::Log::Info("send bind request, type: " + name);
            if (!r->IsOk()) {
              const auto& e = r->Error();
              return qm::Observables::Return(err(BindErrorKind::NativeClientError,
                                                 std::make_exception_ptr(NativeClientException(
                                                     e ? e->errorCode : "", e ? e->message : ""))));
            }
            qm::json::Options options;
            const auto& json = r->Data().Json;
            auto done = [name](auto apply) {
              return [name, apply](const auto& reply) {
                qm::Log::Info("bind success, type: " + name);
                auto state = Manager()->State;
                apply(*state->User, reply);
                return OkItem<std::shared_ptr<Sdk::SdkState>, Failure>(state);
              };
            };
            const auto owned = [session](auto task) {
              return qm::OwnedBy(session, "a binding reply",
                                 qm::Observables::FromTask(std::move(task)).ObserveOnMainThread());
            };
            if (kind == UniversalSdkType::Google) {
              auto args = qm::json::Read<Records::GooglePlayLoginArgs>(json, options);
              return owned(profile->BindingWithGooglePlayAsync(std::move(args)))
                  .Select(done(
                      [](Sdk::User& u, const Records::GooglePlayProfile& p) { u.GooglePlay = p; }));
            }
            if (kind == UniversalSdkType::Apple) {
              auto args = qm::json::Read<Records::AppleLogin>(json, options);
              return owned(profile->BindingWithAppleIdAsync(std::move(args)))
                  .Select(done([](Sdk::User& u, const Records::AppleProfile& p) { u.Apple = p; }));
            }
            throw qm::ArgumentError("bind type not supported");
          })
          .template Catch<ApiError>([name, err](const ApiError& api) {
            qm::Log::Info("bind failed and got api exception, type: " + name);
            return qm::Observables::Return(
                err(static_cast<BindErrorKind>(api.Result().Error), std::current_exception()));
          })
          .template Catch<std::exception>([name, err](const std::exception& e) {
            const bool unsupported = dynamic_cast<const qm::ArgumentError*>(&e) &&
                                     std::string(e.what()) == "bind type not supported";
            if (unsupported || dynamic_cast<const qm::OwnerEndedError*>(&e)) {
              return qm::Observables::Throw<BindGenericResult>(std::current_exception());
            }
            qm::Log::Info("bind failed and got unknown exception, type: " + name +
                          ", e: " + e.what());
            qm::Log::Exception(std::current_exception());
            return qm::Observables::Return(
                err(BindErrorKind::Unauthenticated, std::current_exception()));
          });
  qm::AsyncSubject<BindGenericResult> subject;
  flow.Subscribe([subject](const auto& v) { subject.OnNext(v); },
                 [subject](std::exception_ptr e) { subject.OnError(e); },
                 [subject] { subject.OnCompleted(); })
      .Detach();
  return subject.AsObservable();
}

qm::Observable<AccountSdk::InspectGenericResult> AccountSdk::Inspect(UniversalSdkType type) {
  if (type != UniversalSdkType::Google && type != UniversalSdkType::Apple) {
    throw qm::ArgumentError("inspect type not supported");
  }
  using Failure = Core::Failure<Records::InspectErrorKind>;
  auto notOk = [] { return OkItem<Records::InspectResult, Failure>(Records::InspectResult{}); };
  auto profile = Manager()->Client->UserProfile;
  const auto name = qm::EnumName(type);
  auto flow =
      AgentLogin(type, "")
          .SelectMany([type,
                       profile](const AgentLoginResult& r) -> qm::Observable<InspectGenericResult> {
            if (!r->IsOk()) {
              Failure failure;
              failure.Error = Records::InspectErrorKind::NativeClientError;
              const auto& e = r->Error();
              failure.Exception = std::make_exception_ptr(
                  NativeClientException(e ? e->errorCode : "", e ? e->message : ""));
              return qm::Observables::Return(
                  ErrItem<Records::InspectResult, Failure>(std::move(failure)));
            }
            qm::json::Options options;
            auto ok = [](const Records::InspectResult& result) {
              return OkItem<Records::InspectResult, Failure>(result);
            };
            if (type == UniversalSdkType::Apple) {
              auto args = qm::json::Read<Records::AppleLogin>(r->Data().Json, options);
              return qm::Observables::FromTask(profile->InspectWithAppleIdAsync(std::move(args)))
                  .ObserveOnMainThread()
                  .Select(ok);
            }
            auto args = qm::json::Read<Records::GooglePlayLoginArgs>(r->Data().Json, options);
            return qm::Observables::FromTask(profile->InspectWithGooglePlayAsync(std::move(args)))
                .ObserveOnMainThread()
                .Select(ok);
          })
          .template Catch<ApiError>([name, notOk](const ApiError&) {
            qm::Log::Info("inspect failed and got api exception, type: " + name);
            return qm::Observables::Return(notOk());
          })
          .template Catch<std::exception>([notOk](const std::exception&) {
            qm::Log::Exception(std::current_exception());
            return qm::Observables::Return(notOk());
          });
  qm::AsyncSubject<InspectGenericResult> subject;
  flow.Subscribe([subject](const auto& v) { subject.OnNext(v); },
                 [subject](std::exception_ptr e) { subject.OnError(e); },
                 [subject] { subject.OnCompleted(); })
      .Detach();
  return subject.AsObservable();
}

qm::Observable<AccountSdk::VerifyPhoneNumberResult> AccountSdk::VerifyPhoneNumber() {
  using Failure = Core::Failure<VerifyErrorKind>;
  auto manager = Manager();
  auto ok = [](std::shared_ptr<Sdk::SdkState> state) {
    return OkItem<std::shared_ptr<Sdk::SdkState>, Failure>(std::move(state));
  };
  if (!manager->State->User->Phone.value_or("").empty()) {
    return qm::Observables::Return(ok(manager->State));
  }
  auto kinds = manager->Config->GetAllGrantTypeKey().value_or(std::vector<UniversalSdkType>{});
  if (std::find(kinds.begin(), kinds.end(), UniversalSdkType::Phone) == kinds.end()) {
    kinds.push_back(UniversalSdkType::Phone);
  }
  Records::GetUserProfileWhereInput where;
  where.GrantTypes = std::move(kinds);
  qm::AsyncSubject<VerifyPhoneNumberResult> subject;
  // One verification: it ends once, with `Exit`, its answer or its session's end, and nothing of
  // it acts afterwards.
  struct Verification {
    bool ended = false;
    qm::Subscription hubGone;
  };
  auto verification = std::make_shared<Verification>();
  const auto session = manager->CurrentSession();
  auto end = [subject, verification](VerifyPhoneNumberResult result, std::exception_ptr error) {
    if (verification->ended) return false;
    verification->ended = true;
    verification->hubGone.Reset();
    if (error) {
      subject.OnError(error);
    } else {
      subject.OnNext(std::move(result));
      subject.OnCompleted();
    }
    return true;
  };
  // Ends with `Exit` when the agent hub goes away before the player answers.
  verification->hubGone = ZaraDuz::Agent::AgentHub::doDestroy().Subscribe([end] {
    Failure failure;
    failure.Error = VerifyErrorKind::Exit;
    end(ErrItem<std::shared_ptr<Sdk::SdkState>, Failure>(std::move(failure)), nullptr);
  });
  auto finish = [end, ok, session] {
    try {
      session.Check("the phone verification's answer");
    } catch (const qm::OwnerEndedError&) {
      end(nullptr, std::current_exception());
      return;
    }
    end(ok(Manager()->State), nullptr);
  };
  auto afterProfile = [finish, verification] {
    if (verification->ended) {
      qm::Log::Info("[VerifyPhoneNumber] the verification has ended: nothing is shown");
      return;
    }
    auto state = Manager()->State;
    if (!state->User->Phone.value_or("").empty()) {
      finish();
      return;
    }
    auto ui = GetAccountUi();
    if (!ui) {
      finish();
      return;
    }
    auto window = ui->GetAccountSdkUIFacade();
    window->Show();
    window->ShowCommonPhoneVerifyView(finish);
  };
  auto replies =
      qm::Observables::FromTask(manager->Client->UserProfile->GetUserProfileAsync(std::move(where)))
          .ObserveOnMainThread()
          .Timeout(std::chrono::seconds(10));
  qm::OwnedBy(session, "the phone verification's profile reply", std::move(replies))
      .Subscribe(
          [afterProfile, verification](const Records::LoginReply& reply) {
            if (verification->ended) {
              qm::Log::Info("[VerifyPhoneNumber] the verification has ended: its reply is dropped");
              return;
            }
            auto state = Manager()->State;
            state->User->Phone = reply.User ? reply.User->Phone : std::nullopt;
            qm::Log::Info(
                std::string("[nativeUserInfo] refresh user profile, nativeUser is null: ") +
                (state->User->NativeUserInfo ? "False" : "True"));
            afterProfile();
          },
          [afterProfile, end](std::exception_ptr error) {
            std::string what = "unknown exception";
            bool timedOut = false;
            try {
              std::rethrow_exception(error);
            } catch (const qm::OwnerEndedError&) {
              end(nullptr, error);
              return;
            } catch (const qm::TimeoutError& e) {
              what = e.what();
              timedOut = true;
            } catch (const std::exception& e) {
              what = e.what();
            } catch (...) {
            }
            qm::Log::Error(std::string(timedOut ? "[VerifyPhoneNumber] get user profile timeout: "
                                                : "[VerifyPhoneNumber] get user profile error: ") +
                           what);
            afterProfile();
          })
      .Detach();
  return subject.AsObservable();
}

}  // namespace Quillmarsh::Services::Accounts

/*
 * Builds a sample agreement document and answers the activity's two consent calls from a shared,
 * scriptable state. Each handler counts its call, then throws or reads its script under the mutex,
 * and answers after unlocking. Tests change the script through the state or SetDocument(), and the
 * next call sees it.
 */
#include "sandbox/android/consent_stand_in.h"

namespace qm::sandbox {

using java::JavaValue;

// `baseUrl` is joined as it stands, so it must end with a slash and hold nothing that JSON would
// need escaped: "a/" gives "a/terms".
std::string SampleAgreementDocument(const std::string& baseUrl) {
  // "modalConfig" goes as the JSON text of an object, as the activity writes it.
  const std::string modal =
      R"({\"title\":\"温馨提示\",)"
      R"(\"text\":\"欢迎来到本游戏！我们非常重视你的个人信息和隐私保护。在你使用本游戏前，)"
      R"(请仔细阅读《用户协议》、《隐私政策》以及《儿童个人信息保护规则》。)"
      R"(点击“同意”即表示你已阅读并同意上述全部条款。\",)"
      R"(\"agreeButton\":\"同意\",\"exitButton\":\"不同意并退出\",)"
      R"(\"cancelButton\":\"关闭\",\"disagreeButton\":\"撤回同意\",)"
      R"(\"warningTitle\":\"撤回同意\",)"
      R"(\"warningDesc\":\"撤回同意后，游戏将清除本地授权记录并退出。确定要撤回吗？\",)"
      R"(\"resetAndExitButton\":\"撤回并退出\",\"modalVisible\":true})";
  return R"({"id":"sandbox-agreements","gameVersion":"1.0.0","agreements":[)"
         R"({"name":"《用户协议》","url":")" +
         baseUrl +
         R"(terms","isAuthorized":true},)"
         R"({"name":"《隐私政策》","url":")" +
         baseUrl +
         R"(privacy","isAuthorized":true},)"
         R"({"name":"《儿童个人信息保护规则》","url":")" +
         baseUrl +
         R"(children","isAuthorized":true},)"
         R"({"name":"《第三方信息共享清单》","url":")" +
         baseUrl +
         R"(third-parties","isAuthorized":false}],)"
         R"("modalConfig":")" +
         modal + R"("})";
}

ConsentStandIn::ConsentStandIn(FakeJavaBridge& bridge, std::string activityClass) {
  auto state = state_;
  bridge.DefineClass(activityClass)
      .Method("callGetProtocolsJson",
              [state](FakeJavaCall& call) -> JavaValue {
                std::optional<std::string> document;
                {
                  std::lock_guard lock(state->mutex);
                  // Counted before the throw, so failed fetches are included; the guard unlocks as
                  // the exception leaves.
                  ++state->fetches;
                  if (state->fetchThrows) {
                    throw java::JavaException(*state->fetchThrows, "the protocols are unreadable");
                  }
                  document = state->document;
                }
                // No document gives a null typed as a Java string, while an empty document is
                // still a string. The two test different paths in the app.
                return document ? JavaValue(*document) : JavaValue::Null(java::JavaType::String);
              })
      .Method("callShowPrivacy", [state](FakeJavaCall& call) -> JavaValue {
        bool refuse = false;
        {
          std::lock_guard lock(state->mutex);
          ++state->shows;
          if (state->showThrows) {
            throw java::JavaException(*state->showThrows, "the consent window cannot be shown");
          }
          refuse = state->refuseOnShow;
        }
        // Only a refusal sends a message. A window that throws never gets here, even with
        // `refuseOnShow` set.
        if (refuse) call.bridge.SendMessage("AgentHub", "recvDisAgreePrivacy", std::string());
        return {};
      });
}

void ConsentStandIn::SetDocument(std::optional<std::string> document) {
  std::lock_guard lock(state_->mutex);
  state_->document = std::move(document);
}

int ConsentStandIn::Fetches() const {
  std::lock_guard lock(state_->mutex);
  return state_->fetches;
}

int ConsentStandIn::Shows() const {
  std::lock_guard lock(state_->mutex);
  return state_->shows;
}

}  // namespace qm::sandbox

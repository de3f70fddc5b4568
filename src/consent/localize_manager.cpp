/*
 * Answers each text request from a table that the constructor fills and later lookups read without
 * changing. A lookup finds the entry by number first, then asks the device culture for its
 * language on that same call, so this class keeps no language of its own. The language and region
 * questions go straight to the culture and do not touch the table.
 */
#include "consent/localize_manager.h"

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/text/culture.h"
#include "platform/text/format.h"

namespace Quillmarsh::Common::Utils {

// The numbers have gaps: 1 to 8, then 12 to 15, so a caller must pass a listed id and not a
// position. Within an entry the order is that of TextNode's fields, zh, en, vi; swapping two would
// still compile and show the wrong language. Texts 7 and 12 to 15 end in a colon, ready for the
// caller to append the code.
LocalizeManager::LocalizeManager()
    : m_content{
          {1, {"网络错误！", "Network Error！", "Lỗi mạng!"}},
          {2, {"返回", "Back", "Trở về"}},
          {3, {"警告", "Warning", "Cảnh báo"}},
          {4, {"退出", "Exit", "Thoát"}},
          {5, {"错误", "Error", "Lỗi"}},
          {6, {"重试", "Retry", "Thử lại"}},
          {7,
           {"隐私配置解析错误，错误码：", "The privacy configuration resolution failed,Error Code:",
            "Lỗi giải mã cấu hình riêng tư, Mã Lỗi:"}},
          {8,
           {"游戏配置解析错误", "The game configuration resolution failed",
            "Lỗi giải mã cấu hình trò chơi"}},
          {12,
           {"获取隐私数据超时，错误码：", "Get privacy configuration timeout,Error Code:",
            "Quá thời gian khi lấy cấu hình riêng tư, Mã Lỗi:"}},
          {13,
           {"隐私数据接口异常，错误码：",
            "The privacy api exception,Error Code:", "Lỗi ngoại lệ API dữ liệu riêng tư, Mã Lỗi:"}},
          {14,
           {"隐私数据接口未知错误，错误码：", "The privacy api unknown error,Error Code:",
            "Lỗi không xác định từ API dữ liệu riêng tư, Mã Lỗi:"}},
          {15,
           {"证书校验失败，请检查设备的系统时间是否正确，错误码：",
            "Certificate verification failed, please check if the device's system time is "
            "accurate.Error Code:",
            "Xác minh chứng chỉ thất bại, vui lòng kiểm tra xem thời gian hệ thống của thiết bị "
            "có chính xác không. Mã Lỗi:"}},
      } {}

// A runtime slot made under the runtime's own lock, so two threads asking at once share one.
LocalizeManager& LocalizeManager::Instance() {
  return qm::Runtime::Current().Get<LocalizeManager>();
}

std::string LocalizeManager::GetLocalTextById(std::int32_t id) const {
  const auto found = m_content.find(id);
  if (found == m_content.end()) {
    qm::Log::Error("字体ID" + std::to_string(id) + "不存在！");
    return {};
  }
  const auto language = GetGameLanguage();
  const auto& node = found->second;
  if (language == "zh") return node.zh;
  if (language == "vi") return node.vi;
  // A device set to English reaches the same return below without this log line. For "fr" and id 8
  // the line is logged and the English text is given.
  if (language != "en") {
    qm::Log::Info(qm::text::Format("字体 ID:{0}language:{1}版本不存在！已使用默认语言{2}", id,
                                   language, DefaultLanguage));
  }
  // DefaultLanguage is merely named in the log line above; the fallback itself is this field, so a
  // new default has to change both.
  return node.en;
}

std::string LocalizeManager::GetGameLanguage() const {
  return qm::text::DeviceCulture::Current().TwoLetterLanguage();
}

std::string LocalizeManager::GetLocalArea() const {
  return qm::text::DeviceCulture::Current().Region();
}

}  // namespace Quillmarsh::Common::Utils

/*
 * Swaps link spans for numbered link tags and remembers where each number leads. `PreprocessText`
 * first scans the raw text for ids that could clash with the generated ones, then hands it to the
 * rewrite. The rewrite refills `linkDict`, so the lookup answers for the latest text only.
 */
#include "consent/quillmarsh_rich_text_preprocessor.h"

#include <vector>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/text/pattern.h"

namespace {

struct RichLinkPatterns {
  qm::text::Pattern links{QuillmarshRichTextPreprocessor::LinkPattern, {.multiLine = true}};
  qm::text::Pattern ownLinks{"<link\\s*=\\s*(.*?)\\s*>(.*?)(?=<link|</link|$)",
                             {.multiLine = true}};
  qm::text::Pattern closing{"</a[^>]*>|</qmlink[^>]*>", {.multiLine = true}};
  qm::text::Pattern quotes{"^[\"'“‘]|[\"'”’]$"};
};

const RichLinkPatterns& Patterns() {
  return qm::Runtime::Current().Get<RichLinkPatterns>();
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty `from` would be found at every position and the loop would not end.
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string QuillmarshRichTextPreprocessor::RemoveQuotes(const std::string& text) {
  return Patterns().quotes.Replace(text, "");
}

std::string QuillmarshRichTextPreprocessor::PreprocessText(const std::string& text) {
  // Runs before the rewrite, whose own tags carry the same prefix. A clash is logged once and the
  // rewrite still goes ahead.
  for (const auto& match : Patterns().ownLinks.FindAll(text)) {
    const auto id = RemoveQuotes(std::string(match.Group(1)));
    if (id.starts_with(PreFix)) {
      qm::Log::Error(
          "[中台] Rich拓展，linkid不可以qmlink_开头，如<link=qmlink_xx>！可能会造成超链接异常！");
      break;
    }
  }
  return RemoveTagsAndReturnContent(text);
}

std::string QuillmarshRichTextPreprocessor::RemoveTagsAndReturnContent(const std::string& html) {
  linkDict.clear();
  if (html.empty()) return html;
  const auto matches = Patterns().links.FindAll(html);
  count = 0;
  std::string result = html;
  for (const auto& match : matches) {
    std::string address(match.Group(1));
    // Group 1 is empty for a qmlink span, and also for an href without an address, which is stored
    // as "".
    if (address.empty()) {
      // The qmlink form's id, with or without the "=" before it.
      address = isIgnoreEqualSign ? std::string(match.Group(4))
                                  : std::string(match.Group(3)) + std::string(match.Group(4));
    }
    if (!address.empty()) {
      address = RemoveQuotes(address);
      qm::Log::Info("移除双引号的:" + address);
    }
    const std::string linkText(match.Group(2).empty() ? match.Group(5) : match.Group(2));
    const std::string id = PreFix + std::to_string(count);
    linkDict[id] = address;
    // The match stops before its closing tag: `<a href="u">Go</a>` becomes
    // `<link="qmlink_0">Go</link></a>`, and the last step drops the `</a>`. Identical spans all
    // take the first one's id.
    ReplaceAll(result, std::string(match.Group(0)), "<link=\"" + id + "\">" + linkText + "</link>");
    ++count;
  }
  return Patterns().closing.Replace(result, "");
}

std::optional<std::string> QuillmarshRichTextPreprocessor::GetLinkInfoByLinkId(
    const std::string& linkId) const {
  if (linkId.empty()) return std::string();
  const auto found = linkDict.find(linkId);
  if (found == linkDict.end()) return std::nullopt;
  return found->second;
}

#pragma once

// Rewrites <a href=address>text</a> and <qmlink=address>text</qmlink> spans into the text
// widget's own link tags, with generated ids "qmlink_0", "qmlink_1", ... (restarting for every
// text), and keeps each id's address for the click that follows. A span's text runs to the next
// opening or closing tag of its kind or to the end of its line. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/ui/text.h"

class QuillmarshRichTextPreprocessor : public qm::ui::TextPreprocessor {
 public:
  static constexpr const char* PreFix = "qmlink_";
  static constexpr const char* LinkPattern =
      "<a href\\s*=\\s*(.*?)\\s*>(.*?)(?=<a|</a|$)|<qmlink\\s*(=\\s*)?(.*?)\\s*>(.*?)(?=<qmlink|</"
      "qmlink|$)";

  std::string PreprocessText(const std::string& text) override;
  std::string RemoveTagsAndReturnContent(const std::string& html);
  // "" for an empty id; the address stored for the id, or none.
  std::optional<std::string> GetLinkInfoByLinkId(const std::string& linkId) const;

  // Removes one enclosing quote mark at each end (straight or curly, single or double).
  static std::string RemoveQuotes(const std::string& text);

  const std::map<std::string, std::string>& LinkDict() const { return linkDict; }
  std::int32_t Count() const { return count; }
  // Whether a qmlink id is read without the "=" that may precede it.
  bool isIgnoreEqualSign = true;

 private:
  std::map<std::string, std::string> linkDict;
  std::int32_t count = 0;
};

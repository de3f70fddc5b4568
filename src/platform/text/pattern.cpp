#include "platform/text/pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>

#include "platform/text/utf.h"

namespace qm::text {

struct Pattern::Compiled {
  std::string source;
  pcre2_code* code = nullptr;
  std::vector<std::pair<std::string, std::size_t>> names;

  ~Compiled() { pcre2_code_free(code); }
};

namespace {

// Bounds backtracking, so that a pathological pattern and text fail instead of hanging a thread.
constexpr std::uint32_t kMatchLimit = 10'000'000;

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  if (pcre2_get_error_message(code, buffer, sizeof(buffer)) < 0)
    return "error " + std::to_string(code);
  return reinterpret_cast<const char*>(buffer);
}

struct MatchData {
  explicit MatchData(const pcre2_code* code)
      : data(pcre2_match_data_create_from_pattern(code, nullptr)),
        context(pcre2_match_context_create(nullptr)) {
    if (data == nullptr || context == nullptr) throw std::bad_alloc();
    pcre2_set_match_limit(context, kMatchLimit);
  }
  ~MatchData() {
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
  }
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;

  pcre2_match_data* data;
  pcre2_match_context* context;
};

// In a class, a hyphen right after a class escape ("[\\w-.]") is a literal hyphen to most
// pattern dialects that peers and translations write, but an invalid range to PCRE2: escape it.
// `inserted` gets the output position of each added backslash, to map error offsets back.
std::string LiteralHyphensAfterClassEscapes(std::string_view source,
                                            std::vector<std::size_t>* inserted) {
  std::string out;
  out.reserve(source.size());
  bool inClass = false;
  bool afterClassEscape = false;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\\' && i + 1 < source.size()) {
      const char next = source[i + 1];
      std::size_t end = i + 2;
      if ((next == 'p' || next == 'P') && end < source.size() && source[end] == '{') {
        const std::size_t close = source.find('}', end);
        end = close == std::string_view::npos ? source.size() : close + 1;
      } else if (next == 'p' || next == 'P') {
        end = std::min(end + 1, source.size());
      } else if (next == 'Q') {
        const std::size_t close = source.find("\\E", end);
        end = close == std::string_view::npos ? source.size() : close + 2;
      }
      out.append(source.substr(i, end - i));
      afterClassEscape =
          inClass && std::string_view("dDwWsShHvVpP").find(next) != std::string_view::npos;
      i = end - 1;
      continue;
    }
    if (!inClass) {
      if (c == '[') {
        inClass = true;
        out.push_back(c);
        // "]" first (after an optional "^") is a literal, not the end.
        if (i + 1 < source.size() && source[i + 1] == '^') out.push_back(source[++i]);
        if (i + 1 < source.size() && source[i + 1] == ']') out.push_back(source[++i]);
      } else {
        out.push_back(c);
      }
      afterClassEscape = false;
      continue;
    }
    if (c == '[' && i + 1 < source.size() && source[i + 1] == ':') {
      const std::size_t close = source.find(":]", i + 2);
      const std::size_t end = close == std::string_view::npos ? source.size() : close + 2;
      out.append(source.substr(i, end - i));
      i = end - 1;
      afterClassEscape = true;
      continue;
    }
    if (c == ']') {
      inClass = false;
    } else if (c == '-' && afterClassEscape && i + 1 < source.size() && source[i + 1] != ']') {
      inserted->push_back(out.size());
      out.push_back('\\');
    }
    out.push_back(c);
    afterClassEscape = false;
  }
  return out;
}

}  // namespace

std::string_view Match::Group(std::size_t index) const {
  if (index >= groups_.size() || groups_[index].first == std::string_view::npos) return {};
  return text_.substr(groups_[index].first, groups_[index].second - groups_[index].first);
}

std::string_view Match::Group(std::string_view name) const {
  for (const auto& [groupName, index] : names_) {
    if (groupName == name) return Group(index);
  }
  return {};
}

bool Match::HasGroup(std::string_view name) const {
  for (const auto& entry : names_) {
    if (entry.first == name) return true;
  }
  return false;
}

bool Match::Matched(std::size_t index) const {
  return index < groups_.size() && groups_[index].first != std::string_view::npos;
}

Pattern::Pattern(std::string_view source, Options options) {
  auto compiled = std::make_shared<Compiled>();
  compiled->source = std::string(source);
  std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (!options.asciiClasses) flags |= PCRE2_UCP;
  if (options.ignoreCase) flags |= PCRE2_CASELESS;
  if (options.multiLine) flags |= PCRE2_MULTILINE;
  if (options.dotAll) flags |= PCRE2_DOTALL;
  int error = 0;
  PCRE2_SIZE offset = 0;
  std::vector<std::size_t> inserted;
  const std::string translated = LiteralHyphensAfterClassEscapes(source, &inserted);
  compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                                 flags, &error, &offset, nullptr);
  if (compiled->code == nullptr) {
    offset -= static_cast<PCRE2_SIZE>(std::count_if(inserted.begin(), inserted.end(),
                                                    [&](std::size_t at) { return at < offset; }));
    throw PatternError("Pattern \"" + std::string(source) + "\" does not compile at offset " +
                       std::to_string(offset) + ": " + ErrorText(error));
  }
  std::uint32_t count = 0;
  std::uint32_t entrySize = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(compiled->code, PCRE2_INFO_NAMECOUNT, &count);
  pcre2_pattern_info(compiled->code, PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
  pcre2_pattern_info(compiled->code, PCRE2_INFO_NAMETABLE, &table);
  for (std::uint32_t i = 0; i < count; ++i) {
    const PCRE2_SPTR entry = table + i * entrySize;
    const std::size_t number = (static_cast<std::size_t>(entry[0]) << 8) | entry[1];
    compiled->names.emplace_back(reinterpret_cast<const char*>(entry + 2), number);
  }
  compiled_ = std::move(compiled);
}

std::optional<Pattern> Pattern::TryCompile(std::string_view source, Options options) {
  try {
    return Pattern(source, options);
  } catch (const PatternError&) {
    return std::nullopt;
  }
}

const std::string& Pattern::Source() const {
  return compiled_->source;
}

std::optional<Match> Pattern::Search(std::string_view text, std::size_t start) const {
  return Run(text, start, 0);
}

std::optional<Match> Pattern::Run(std::string_view text, std::size_t start,
                                  std::uint32_t flags) const {
  if (start > text.size()) return std::nullopt;
  MatchData match(compiled_->code);
  const int result = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(text.data()),
                                 text.size(), start, flags, match.data, match.context);
  if (result == PCRE2_ERROR_NOMATCH) return std::nullopt;
  if (result < 0) {
    throw PatternError("Pattern \"" + compiled_->source + "\" failed: " + ErrorText(result));
  }
  Match found;
  found.text_ = text;
  found.names_ = compiled_->names;
  std::uint32_t groups = 0;
  pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &groups);
  const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(match.data);
  for (std::uint32_t i = 0; i <= groups; ++i) {
    const PCRE2_SIZE begin = offsets[2 * i];
    if (begin == PCRE2_UNSET || i >= static_cast<std::uint32_t>(result)) {
      found.groups_.emplace_back(std::string_view::npos, std::string_view::npos);
    } else {
      found.groups_.emplace_back(begin, offsets[2 * i + 1]);
    }
  }
  return found;
}

bool Pattern::IsMatch(std::string_view text) const {
  return Search(text).has_value();
}

std::optional<Match> Pattern::MatchWhole(std::string_view text) const {
  // Anchoring at both ends during the match backtracks into alternatives: "a|ab" matches "ab".
  return Run(text, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED);
}

bool Pattern::MatchesWhole(std::string_view text) const {
  return MatchWhole(text).has_value();
}

std::vector<Match> Pattern::FindAll(std::string_view text) const {
  std::vector<Match> matches;
  std::size_t at = 0;
  while (at <= text.size()) {
    auto found = Search(text, at);
    if (!found) break;
    const std::size_t position = found->Position();
    const std::size_t length = found->Length();
    matches.push_back(std::move(*found));
    if (length > 0) {
      at = position + length;
    } else {
      // An empty match: step over one whole character so that the next search moves on.
      if (position >= text.size()) break;
      at = position;
      NextCodePoint(text, &at);
    }
  }
  return matches;
}

std::string Pattern::Replace(std::string_view text,
                             const std::function<std::string(const Match&)>& replacement) const {
  std::string out;
  std::size_t copied = 0;
  for (const Match& match : FindAll(text)) {
    out.append(text.substr(copied, match.Position() - copied));
    out.append(replacement(match));
    copied = match.Position() + match.Length();
  }
  out.append(text.substr(copied));
  return out;
}

std::string Pattern::Replace(std::string_view text, std::string_view replacement) const {
  return Replace(text, [replacement](const Match& match) {
    std::string out;
    for (std::size_t i = 0; i < replacement.size(); ++i) {
      const char c = replacement[i];
      if (c != '$' || i + 1 >= replacement.size()) {
        out.push_back(c);
        continue;
      }
      const char next = replacement[i + 1];
      if (next == '$') {
        out.push_back('$');
        ++i;
      } else if (next >= '0' && next <= '9') {
        std::size_t number = static_cast<std::size_t>(next - '0');
        std::size_t used = 1;
        if (i + 2 < replacement.size() && replacement[i + 2] >= '0' && replacement[i + 2] <= '9' &&
            number * 10 + static_cast<std::size_t>(replacement[i + 2] - '0') < match.GroupCount()) {
          number = number * 10 + static_cast<std::size_t>(replacement[i + 2] - '0');
          used = 2;
        }
        if (number < match.GroupCount()) {
          out.append(match.Group(number));
          i += used;
        } else {
          out.push_back(c);
        }
      } else if (next == '{') {
        const std::size_t close = replacement.find('}', i + 2);
        if (close == std::string_view::npos) {
          out.push_back(c);
          continue;
        }
        const std::string_view name = replacement.substr(i + 2, close - i - 2);
        if (match.HasGroup(name)) {
          out.append(match.Group(name));
        } else {
          out.append(replacement.substr(i, close + 1 - i));  // no such group: kept as written
        }
        i = close;
      } else {
        out.push_back(c);
      }
    }
    return out;
  });
}

std::vector<std::string> Pattern::Split(std::string_view text) const {
  std::vector<std::string> parts;
  std::size_t copied = 0;
  for (const Match& match : FindAll(text)) {
    if (match.Length() == 0 && (match.Position() == 0 || match.Position() == text.size())) continue;
    parts.emplace_back(text.substr(copied, match.Position() - copied));
    copied = match.Position() + match.Length();
  }
  parts.emplace_back(text.substr(copied));
  return parts;
}

std::string Pattern::Escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}-").find(c) != std::string_view::npos) {
      out.push_back('\\');
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace qm::text

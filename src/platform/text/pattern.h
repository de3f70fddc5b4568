#pragma once

// Regular expressions, compiled once and matched on any thread. UTF-8 text; character classes
// are Unicode (`\d`, `\w`, `\s` match beyond ASCII) unless `asciiClasses`. `$` matches at the end
// and before a final line feed; `.` does not match a line feed unless `dotAll`. Lazy quantifiers,
// lookahead and lookbehind, named groups. A group that did not take part reads as "". In a class,
// a hyphen right after a class escape is literal ("[\w-.]" is word characters, "-" and ".").
// A pattern that does not compile throws `PatternError` naming the pattern and the position.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/errors.h"

namespace qm::text {

class PatternError : public ArgumentError {
 public:
  using ArgumentError::ArgumentError;
};

class Match {
 public:
  // The whole match (0) or a group; "" for a group that did not take part or does not exist.
  std::string_view Group(std::size_t index = 0) const;
  std::string_view Group(std::string_view name) const;
  bool HasGroup(std::string_view name) const;
  // Whether the group took part in the match.
  bool Matched(std::size_t index) const;
  std::size_t GroupCount() const { return groups_.size(); }  // the whole match included
  // Byte offset and length of the whole match in the searched text.
  std::size_t Position() const { return groups_.empty() ? 0 : groups_[0].first; }
  std::size_t Length() const { return Group(0).size(); }

 private:
  friend class Pattern;
  std::string_view text_;
  std::vector<std::pair<std::size_t, std::size_t>> groups_;  // npos start when unmatched
  std::vector<std::pair<std::string, std::size_t>> names_;
};

struct PatternOptions {
  bool ignoreCase = false;
  bool multiLine = false;  // ^ and $ at every line
  bool dotAll = false;     // . matches a line feed too
  bool asciiClasses = false;
};

class Pattern {
 public:
  using Options = PatternOptions;

  explicit Pattern(std::string_view source) : Pattern(source, Options{}) {}
  Pattern(std::string_view source, Options options);
  static std::optional<Pattern> TryCompile(std::string_view source, Options options = {});

  const std::string& Source() const;

  // Somewhere in the text.
  bool IsMatch(std::string_view text) const;
  // The whole text, as if the pattern were "^(?:...)\z".
  bool MatchesWhole(std::string_view text) const;
  std::optional<Match> MatchWhole(std::string_view text) const;
  // The first match at or after byte offset `start`. The match refers into `text`.
  std::optional<Match> Search(std::string_view text, std::size_t start = 0) const;
  // Successive matches that do not overlap; an empty match moves on by one character.
  std::vector<Match> FindAll(std::string_view text) const;

  // Every match replaced. In `replacement`, "$0".."$99", "${name}" and "$$"; anything else, and a
  // group that the pattern does not have, as it stands.
  std::string Replace(std::string_view text, std::string_view replacement) const;
  std::string Replace(std::string_view text,
                      const std::function<std::string(const Match&)>& replacement) const;
  // The parts between matches.
  std::vector<std::string> Split(std::string_view text) const;

  // `text` with every pattern metacharacter escaped.
  static std::string Escape(std::string_view text);

 private:
  struct Compiled;
  std::optional<Match> Run(std::string_view text, std::size_t start, std::uint32_t flags) const;

  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace qm::text

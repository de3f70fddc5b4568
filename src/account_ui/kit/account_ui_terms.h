#pragma once

// The account windows' own terms (labels, placeholders, hints) in Chinese, English and
// Vietnamese, read from "AccountSdk/Language/terms.txt" into the engine's localization package.
// Main thread.

namespace Quillmarsh::Services::Accounts::Utils::UI {

inline constexpr const char* kAccountUiTermsPath = "AccountSdk/Language/terms.txt";

// False when the table is missing; a malformed one throws `ArgumentError` naming its line.
bool LoadAccountUiTerms();

}  // namespace Quillmarsh::Services::Accounts::Utils::UI

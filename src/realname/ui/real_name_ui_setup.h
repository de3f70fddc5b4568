#pragma once

// Sets up the real-name UI: registers the component types that templates name and installs the
// forms and the play-limit dialog into `RealNameViews`, where the policies and the
// anti-addiction client open them, and reads the real-name terms. The composition root calls
// each once, at start-up, on the main thread.

#include "platform/engine/type_registry.h"

namespace Quillmarsh::RealName::UI {

void RegisterRealNameUiTypes(qm::engine::TypeRegistry& registry);
void InstallRealNameViews();

inline constexpr const char* kRealNameTermsPath = "RealName/Language/realname_terms.txt";

// Reads the real-name terms into the engine's localization package: those that have no built-in
// text, and translations of built-in ones.
// False when the table is missing; a malformed one throws `ArgumentError` naming its line.
bool LoadRealNameTerms();

}  // namespace Quillmarsh::RealName::UI

#pragma once

// The agreement integration's consent operations: the consent step that start-up runs once
// (`Setup`) and the operations that the game module calls afterwards. None of them needs the
// agreement service client itself, so they are free functions over the process's one consent
// manager, which each makes when it is missing.
//
// Main thread. `Setup` completes where it was awaited from (the main thread when awaited there).

#include <functional>
#include <optional>

#include "consent/privacy_result.h"
#include "platform/async/task.h"
#include "platform/json/value.h"
#include "platform/ui/color.h"

namespace Quillmarsh::Agreement::V1 {

// Runs the consent step and waits for its outcome. Never fails: an exception of the step is
// logged and gives {false, its text}, so a caller tests `isOK` alone.
qm::Task<Privacy::PrivacyResult> Setup();
// Opens the Android activity's consent window; both arguments are ignored.
void ShowPopWindow(int sortingOrder, std::function<void()> cb);
void SetRetryTimes(int times, std::function<void()> cb);
// The agreement document, once fetched and parsed; none otherwise.
std::optional<qm::json::Object> GetPrivacyJson();
void IsNeedLoading(bool isNeedLoading);
// Shows the in-engine agreement summary window, with `cb` run when it is closed.
void ShowPrivacyPage(int sortingOrder, std::function<void()> cb);
// Sets the link colour of the in-engine consent window's body, making the window (hidden).
void SetHyperLinkColor(qm::ui::Color color);

}  // namespace Quillmarsh::Agreement::V1

#pragma once

// Reads the rich-text markup of text widgets into a `TextRun`'s text, spans and links.
//
// Tags: `<b>...</b>`, `<color=#RRGGBB>` or `<color=#RRGGBBAA>` (either hex case) up to
// `</color>`, `<link=id>` or `<link="id">` up to `</link>`; they nest. Anything that is not one
// of these tags, a bare "<" or ">", and a closing tag without its opening one stay literal text.
// An opening tag left unclosed applies to the end. Pure function; any thread.

#include <string_view>

#include "platform/ui/text_run.h"

namespace qm::ui {

// Fills `run.text`, `run.spans` and `run.links` from `markup`; the run's style is kept.
void ParseRichText(std::string_view markup, TextRun& run);

}  // namespace qm::ui

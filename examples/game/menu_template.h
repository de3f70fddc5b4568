#pragma once

// The text of menu.xml, built into the module.

namespace orvane {

const char* MenuTemplateXml();

}  // namespace orvane

#include "host/sdl_clipboard.h"

#include <SDL.h>

namespace qm::host {

std::string SdlClipboard::Text() {
  char* text = SDL_GetClipboardText();
  std::string copy = text ? text : "";
  SDL_free(text);
  return copy;
}

void SdlClipboard::SetText(std::string text) {
  SDL_SetClipboardText(text.c_str());
}

}  // namespace qm::host

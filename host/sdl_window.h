#pragma once

// The host's window: an SDL2 window that shows a Cairo image, turns between landscape and
// portrait (F2, or when the game asks), and turns mouse, wheel, keys, typed text and input-method
// composition into the UI's input events, in the image's pixels. Main thread.

#include <SDL.h>
#include <cairo.h>

#include <functional>
#include <string>

#include "platform/ui/input_event.h"

namespace qm::host {

class SdlWindow {
 public:
  // Opens a window of `width` x `height`; throws `std::runtime_error` when there is no display.
  SdlWindow(const std::string& title, int width, int height);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // True when a display can be opened (the host then shows a window, else it runs the tour).
  static bool DisplayAvailable();

  // Handles the pending window events; input goes to `input`. False once the user closed it.
  bool Poll(const std::function<void(const ui::InputEvent&)>& input);

  // The drawing surface's size in pixels.
  int Width() const { return width_; }
  int Height() const { return height_; }
  // True after a resize or turn until the next `Present`.
  bool NeedsRepaint() const { return needsRepaint_; }
  // Swaps width and height.
  void Turn();

  // A Cairo context over the back image; paint, then `Present`.
  cairo_t* BeginPaint();
  void Present();

  // The X11 window behind it, or 0 on another video driver.
  unsigned long NativeWindow() const;
  // Writes what was last presented as PNG; throws `std::runtime_error` naming the file.
  void SaveScreenshot(const std::string& file) const;

  // Where the input method's candidate window should appear.
  void SetTextInputRect(int x, int y, int width, int height);

 private:
  void Resize(int width, int height);
  void ReleaseSurface();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cairo_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  float pixelScale_ = 1;  // drawable pixels per window coordinate
  bool needsRepaint_ = true;
};

}  // namespace qm::host

#include "host/sdl_window.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/base/console.h"

namespace qm::host {
namespace {

std::optional<ui::Key> KeyOf(const SDL_KeyboardEvent& key) {
  const bool command = (key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
  switch (key.keysym.sym) {
    case SDLK_BACKSPACE:
      return ui::Key::Backspace;
    case SDLK_DELETE:
      return ui::Key::Delete;
    case SDLK_LEFT:
      return ui::Key::Left;
    case SDLK_RIGHT:
      return ui::Key::Right;
    case SDLK_UP:
      return ui::Key::Up;
    case SDLK_DOWN:
      return ui::Key::Down;
    case SDLK_HOME:
      return ui::Key::Home;
    case SDLK_END:
      return ui::Key::End;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return ui::Key::Enter;
    case SDLK_ESCAPE:
      return ui::Key::Escape;
    case SDLK_TAB:
      return ui::Key::Tab;
    case SDLK_a:
      return command ? std::optional(ui::Key::SelectAll) : std::nullopt;
    case SDLK_c:
      return command ? std::optional(ui::Key::Copy) : std::nullopt;
    case SDLK_x:
      return command ? std::optional(ui::Key::Cut) : std::nullopt;
    case SDLK_v:
      return command ? std::optional(ui::Key::Paste) : std::nullopt;
    default:
      return std::nullopt;
  }
}

ui::PointerInput Pointer(ui::PointerPhase phase, ui::Point position = {}, int button = 0,
                         ui::Point scroll = {}) {
  ui::PointerInput pointer;
  pointer.phase = phase;
  pointer.position = position;
  pointer.button = button;
  pointer.scroll = scroll;
  return pointer;
}

int ButtonOf(Uint8 button) {
  return button == SDL_BUTTON_LEFT ? 0 : button == SDL_BUTTON_MIDDLE ? 1 : 2;
}

}  // namespace

// The video subsystem stays up once started, until the process ends: SDL loads the X libraries
// itself and unloading them mid-run gains nothing. Where no X or Wayland server answers, SDL
// settles on a driver whose windows show nowhere ("offscreen", or "dummy" when asked for): a
// window there would wait for a player who cannot see it, so these drivers count as no display.
bool SdlWindow::DisplayAvailable() {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const std::string_view name = driver;
  return name != "offscreen" && name != "dummy";
}

SdlWindow::SdlWindow(const std::string& title, int width, int height) {
  if (!DisplayAvailable()) {
    const char* driver = SDL_GetCurrentVideoDriver();
    throw std::runtime_error(driver ? std::string("Cannot open a window: SDL's video driver \"") +
                                          driver + "\" shows no window"
                                    : std::string("Cannot open a window: ") + SDL_GetError());
  }
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    throw std::runtime_error(std::string("Cannot open a window: ") + SDL_GetError());
  }
  // The UI arrives as one finished image: copying it needs no graphics driver.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) {
    const std::string error = SDL_GetError();
    SDL_DestroyWindow(window_);
    throw std::runtime_error("Cannot draw into the window: " + error);
  }
  SDL_StartTextInput();
  int drawableWidth = width;
  int drawableHeight = height;
  SDL_GetRendererOutputSize(renderer_, &drawableWidth, &drawableHeight);
  pixelScale_ = static_cast<float>(drawableWidth) / static_cast<float>(width);
  Resize(drawableWidth, drawableHeight);
}

SdlWindow::~SdlWindow() {
  SDL_StopTextInput();
  ReleaseSurface();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

void SdlWindow::ReleaseSurface() {
  if (cairo_) cairo_destroy(cairo_);
  if (surface_) cairo_surface_destroy(surface_);
  if (texture_) SDL_DestroyTexture(texture_);
  cairo_ = nullptr;
  surface_ = nullptr;
  texture_ = nullptr;
}

void SdlWindow::Resize(int width, int height) {
  if (width == width_ && height == height_ && surface_) return;
  ReleaseSurface();
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  // Cairo's ARGB32 is SDL's ARGB8888 on little-endian machines.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               width_, height_);
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  cairo_ = cairo_create(surface_);
  needsRepaint_ = true;
}

void SdlWindow::Turn() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  SDL_SetWindowSize(window_, height, width);
  Log::Info(height > width ? "Window turned to portrait" : "Window turned to landscape");
}

bool SdlWindow::Poll(const std::function<void(const ui::InputEvent&)>& input) {
  SDL_Event event;
  bool open = true;
  const auto at = [&](int x, int y) {
    return ui::Point{static_cast<float>(x) * pixelScale_, static_cast<float>(y) * pixelScale_};
  };
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESIZED) {
          int drawableWidth = 0;
          int drawableHeight = 0;
          SDL_GetRendererOutputSize(renderer_, &drawableWidth, &drawableHeight);
          Resize(drawableWidth, drawableHeight);
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          needsRepaint_ = true;
        } else if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
          input(Pointer(ui::PointerPhase::Leave));
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        input(Pointer(ui::PointerPhase::Down, at(event.button.x, event.button.y),
                      ButtonOf(event.button.button)));
        break;
      case SDL_MOUSEBUTTONUP:
        input(Pointer(ui::PointerPhase::Up, at(event.button.x, event.button.y),
                      ButtonOf(event.button.button)));
        break;
      case SDL_MOUSEMOTION:
        input(Pointer(ui::PointerPhase::Move, at(event.motion.x, event.motion.y)));
        break;
      case SDL_MOUSEWHEEL: {
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        input(Pointer(ui::PointerPhase::Scroll, at(x, y), 0,
                      {static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)}));
        break;
      }
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_F2) {
          Turn();
        } else if (auto key = KeyOf(event.key)) {
          input(ui::KeyInput{*key, (event.key.keysym.mod & KMOD_SHIFT) != 0});
        }
        break;
      case SDL_TEXTINPUT:
        input(ui::TextInput{event.text.text});
        break;
      case SDL_TEXTEDITING:
        input(ui::CompositionInput{event.edit.text});
        break;
      default:
        break;
    }
  }
  return open;
}

cairo_t* SdlWindow::BeginPaint() {
  return cairo_;
}

void SdlWindow::Present() {
  cairo_surface_flush(surface_);
  SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(surface_),
                    cairo_image_surface_get_stride(surface_));
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  needsRepaint_ = false;
}

unsigned long SdlWindow::NativeWindow() const {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return static_cast<unsigned long>(info.info.x11.window);
}

void SdlWindow::SaveScreenshot(const std::string& file) const {
  const auto status = cairo_surface_write_to_png(surface_, file.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("Cannot write " + file + ": " + cairo_status_to_string(status));
  }
}

void SdlWindow::SetTextInputRect(int x, int y, int width, int height) {
  SDL_Rect rect{static_cast<int>(x / pixelScale_), static_cast<int>(y / pixelScale_),
                static_cast<int>(width / pixelScale_), static_cast<int>(height / pixelScale_)};
  SDL_SetTextInputRect(&rect);
}

}  // namespace qm::host

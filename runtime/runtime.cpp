/*
 * Passes events, boxes, menus, program end and screen measures to the desktop layer, and deals
 * random numbers from its own state. Boxes and menus run inside a key scope and a modal or menu
 * call, tracing what they show.
 */
#include "runtime/runtime.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "desktop/platform.h"
#include "desktop/trace.h"
#include "desktop/window_rules.h"
#include "runtime/modal_keys.h"
#include "texts/player_texts.h"

namespace runtime {

using desktop::CaptionOf;
using desktop::Captions;
using desktop::ModalScope;
using desktop::ReleaseDestroyedWindows;
using desktop::ScreenInfo;
using desktop::Sys;
using desktop::Trace;
using desktop::Tracing;

namespace {
// The classic 24-bit linear congruential generator and its fixed start.
constexpr std::uint32_t kRndStart = 327680;
std::uint32_t gRnd = kRndStart;
}  // namespace

void DoEvents() {
  ReleaseDestroyedWindows();
  Sys().ProcessPendingEvents();
}
void MsgBox(std::string_view text) {
  Trace("box", std::string(texts::kAppTitle) + '\t' + std::string(text));
  // Opened before the box, so a press not yet read stays the game's; destroyed after modal, once
  // the box has returned.
  ModalKeyScope keys;
  ModalScope modal(ModalScope::kNoWindow);
  Sys().MessageBox(text, texts::kAppTitle);
}
int PopupMenu(WindowId owner, MenuItem& root,
              const std::function<void(MenuItem& submenu)>& aboutToOpen) {
  Trace("menu", Captions(root));
  ModalKeyScope keys;
  const int chosen = Sys().PopupMenu(owner, root, [&aboutToOpen](MenuItem& submenu) {
    // Runs before the trace, which thus records the captions as the callback left them.
    aboutToOpen(submenu);
    Trace("submenu", Captions(submenu));
  });
  if (chosen != 0 && Tracing()) Trace("chose", CaptionOf(root, chosen));
  return chosen;
}
void End() {
  Sys().EndProcess();
  std::_Exit(0);  // not reached: a front end's end does not return
}
void EndFailed(std::string_view why) {
  Sys().EndProcessFailed(why);
  std::_Exit(1);  // not reached
}

float ScreenWidthTwips() {
  ScreenInfo s = Sys().Screen();
  return static_cast<float>(s.widthPx) * s.twipsPerPixelX;
}
float TwipsPerPixelX() {
  return Sys().Screen().twipsPerPixelX;
}
float TwipsPerPixelY() {
  return Sys().Screen().twipsPerPixelY;
}

// Keeps the low 24 bits, so the result is at least 0 and below 1: from 327680 the first state is
// 11837123, giving about 0.7055.
float Rnd() {
  gRnd = static_cast<std::uint32_t>((std::uint64_t{gRnd} * 1140671485u + 12820163u) & 0xFFFFFFu);
  return static_cast<float>(gRnd) / 16777216.0f;
}
void ResetRnd() {
  gRnd = kRndStart;
}

}  // namespace runtime

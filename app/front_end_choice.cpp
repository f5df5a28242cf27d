#include "app/front_end_choice.h"

#include <array>

namespace app {

namespace {

// Version 4 gives the keyboard on demand: with 3 the game could only hold it exclusively,
// which a player must ask for.
constexpr unsigned kLayerShellOnDemand = 4;

constexpr std::array<FrontEndRow, 2> kFrontEnds = {{
    {FrontEnd::Wayland, "wayland", "taskmole-wayland",
     "a Wayland compositor with the layer shell (zwlr_layer_shell_v1)"},
    {FrontEnd::X11, "x11", "taskmole-x11", "an X display (DISPLAY)"},
}};

bool Installed(const SessionFacts& facts, FrontEnd frontEnd) {
  return frontEnd == FrontEnd::X11 ? facts.x11Installed : facts.waylandInstalled;
}

// Why a forced front end cannot work here, or empty. The X11 program says itself, in one line,
// when no X display answers.
std::string ForcedCannotWork(const SessionFacts& facts, FrontEnd frontEnd) {
  if (frontEnd == FrontEnd::X11) return {};
  switch (facts.wayland) {
    case WaylandAnswer::None:
      return "no Wayland display is named (WAYLAND_DISPLAY)";
    case WaylandAnswer::NoAnswer:
      return "cannot connect to the Wayland display '" + facts.waylandName + "'";
    case WaylandAnswer::SocketOnly:
      return {};
    case WaylandAnswer::Answered:
      if (facts.layerShellVersion == 0)
        return "the Wayland compositor offers no layer shell (zwlr_layer_shell_v1)";
      return {};
  }
  return {};
}

bool FitsUnforced(const SessionFacts& facts, FrontEnd frontEnd) {
  if (frontEnd == FrontEnd::X11) return true;
  switch (facts.wayland) {
    case WaylandAnswer::Answered:
      return facts.layerShellVersion >= kLayerShellOnDemand;
    case WaylandAnswer::SocketOnly:
      // Its registry cannot be read without taking the one connection: native only where no X
      // display could serve instead.
      return !facts.xDisplayNamed;
    default:
      return false;
  }
}

std::string Missing(FrontEnd frontEnd) {
  return std::string(RowOf(frontEnd).program) + " is not installed beside taskmole";
}

}  // namespace

std::span<const FrontEndRow> FrontEnds() {
  return kFrontEnds;
}

std::optional<FrontEnd> FrontEndNamed(std::string_view name) {
  for (const FrontEndRow& row : kFrontEnds)
    if (row.name == name) return row.frontEnd;
  return std::nullopt;
}

const FrontEndRow& RowOf(FrontEnd frontEnd) {
  for (const FrontEndRow& row : kFrontEnds)
    if (row.frontEnd == frontEnd) return row;
  return kFrontEnds.back();
}

Choice ChooseFrontEnd(const SessionFacts& facts) {
  if (facts.forced) {
    const FrontEnd f = *facts.forced;
    if (const std::string why = ForcedCannotWork(facts, f); !why.empty())
      return {std::nullopt,
              "taskmole: cannot use the " + std::string(RowOf(f).name) + " front end: " + why};
    if (!Installed(facts, f))
      return {std::nullopt, "taskmole: cannot use the " + std::string(RowOf(f).name) +
                                " front end: " + Missing(f)};
    return {f, {}};
  }
  // A fitting front end that is not installed is passed over, and said so: the next serves.
  std::optional<FrontEnd> passedOver;
  for (const FrontEndRow& row : kFrontEnds) {
    if (!FitsUnforced(facts, row.frontEnd)) continue;
    if (!Installed(facts, row.frontEnd)) {
      if (!passedOver) passedOver = row.frontEnd;
      continue;
    }
    if (!passedOver) return {row.frontEnd, {}};
    return {row.frontEnd, "taskmole: " + Missing(*passedOver) + "; starting the " +
                              std::string(row.name) + " front end"};
  }
  return {std::nullopt, "taskmole: " + Missing(FrontEnd::X11)};
}

}  // namespace app

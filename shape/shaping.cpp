/*
 * Turns a shape id into a window region from the stored tables and can also size the window and
 * paint the matching picture through that outline. RGN_ApplyShape runs the steps its flags select
 * and fills the picture table on first use. The talk table must already be filled when an id of
 * 10000 or more arrives.
 */
#include "shape/shaping.h"

#include "desktop/game_sizes.h"
#include "forms/forms.h"
#include "runtime/runtime.h"
#include "runtime/twips.h"
#include "shape/region_tables.h"
#include "texts/player_texts.h"

namespace shape {

using desktop::Region;
using runtime::Window;

namespace {

[[noreturn]] void Fail(std::string_view message) {
  // Ends at once: no unload handler of any window runs.
  runtime::MsgBox(message);
  runtime::EndFailed(message);
}

// A twips offset to pixels on each axis.
Region OffsetByTwips(const Region& region, double x, double y) {
  return region.Offset(runtime::TwipsToPixels(x, runtime::TwipsPerPixelX()),
                       runtime::TwipsToPixels(y, runtime::TwipsPerPixelY()));
}

}  // namespace

void RGN_ShowShape(int id, Window& window, bool paint) {
  // 7 is size, region and picture; 3 leaves out the picture.
  RGN_ApplyShape(id, window, paint ? 7 : 3, 0, 0, false);
}

void RGN_ApplyShape(int id, Window& window, int flags, double x, double y, bool unite) {
  if (RGN_PictureDataReady != -1) {
    RGN_InitPictureData();
    RGN_PictureDataReady = -1;
  }
  if (flags & kSizeToPicture) RGN_SizeToPicture(id, window);
  if (flags & kSetRegion) RGN_SetWindowRegion(id, window, x, y, unite);
  // Runs whatever the flags are, so anything a caller draws itself must come after this call.
  window.Cls();
  if (flags & kPaintPicture) RGN_PaintPicture(id, window, x, y);
}

void RGN_SizeToPicture(int id, Window& window) {
  if (id == 0 || id == 1) {
    window.SetHeight(desktop::kMoleHeightTwips);
    window.SetWidth(desktop::kMoleWidthTwips);
  } else if (id == 2) {
    window.SetHeight(desktop::kDigitBarHeightTwips);
    window.SetWidth(desktop::kDigitBarWidthTwips);
  } else if (id == 3) {
    // At 15 twips per pixel this is 19 by 32 pixels, leaving one pixel around the stored rectangle
    // {1, 1, 31, 18}.
    window.SetHeight(285);
    window.SetWidth(480);
  }
}

Region RGN_CreateRegion(int id, double x, double y) {
  std::optional<Region> region;
  if (auto bytes = RGN_RecordBytes(id)) region = Region::FromRegionData(*bytes);
  // An id outside the tables ends here too.
  if (!region) Fail(texts::Texts().regionDataFailed);
  if (x != 0 || y != 0) return OffsetByTwips(*region, x, y);
  return *region;
}

void HandRegionToWindow(Window& window, std::optional<Region> region) {
  if (!window.SetWindowRgn(std::move(region))) Fail(texts::Texts().shapeFailed);
}

void RGN_SetWindowRegion(int id, Window& window, double x, double y, bool unite) {
  Region region = RGN_CreateRegion(id, x, y);
  if (unite) {
    // A window without a region contributes nothing: the union is the new shape alone.
    const Region current = window.WindowRgn().value_or(Region{});
    region = current.Union(region);
  }
  HandRegionToWindow(window, std::move(region));
}

void RGN_PaintPicture(int id, Window& window, double x, double y) {
  // The clip takes the same offset as the picture, so the two stay aligned.
  const Region clip = OffsetByTwips(RGN_CreateRegion(id, 0, 0), x, y);
  window.SelectClipRgn(clip);
  // Pictures exist for the four picture shapes only; nothing else is ever painted.
  if (id >= 0 && id <= 3) {
    const auto& image = forms::frm_RGN_Picture().Get<runtime::ImageControl>("pPicture", id);
    window.PaintPicture(*image.picture, static_cast<float>(x), static_cast<float>(y));
  }
  // Otherwise later drawing would stay clipped to this shape.
  window.SelectClipRgn(std::nullopt);
}

}  // namespace shape

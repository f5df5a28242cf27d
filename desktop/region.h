#pragma once
// A band-form region of pixels, the value behind every window outline and clip.
//
// Rectangles are kept the way the Windows region code keeps them: sorted by top, then left;
// rectangles of one band share top and bottom, do not overlap and do not touch; vertically
// adjacent bands with equal spans are merged. Right and bottom are exclusive.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace desktop {

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  bool Empty() const { return left >= right || top >= bottom; }
  bool operator==(const Rect&) const = default;
};

class Region {
 public:
  Region() = default;  // the empty region
  static Region FromRect(const Rect& r);
  // Any rectangles, in any order, overlapping or not: their union.
  static Region FromRects(std::span<const Rect> rects);
  // A region-data block (RGNDATAHEADER followed by RECTs, little-endian), validated as the
  // platform validates it: a header size other than 32, a type other than 1 (RDH_RECTANGLES),
  // or a rectangle byte count that does not match nCount gives no region at all.
  static std::optional<Region> FromRegionData(std::span<const std::uint8_t> block);

  Region Union(const Region& other) const;
  Region Offset(std::int32_t dx, std::int32_t dy) const;
  // Every coordinate times factor (1 or more): each pixel becomes a factor x factor square.
  Region Scaled(std::int32_t factor) const;
  Region Intersect(const Rect& r) const;

  const std::vector<Rect>& Rects() const { return rects_; }
  bool Empty() const { return rects_.empty(); }
  bool Contains(std::int32_t x, std::int32_t y) const;
  Rect Bounds() const;  // all zero when empty

  bool operator==(const Region&) const = default;

 private:
  std::vector<Rect> rects_;
};

}  // namespace desktop

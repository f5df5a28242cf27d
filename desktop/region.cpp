#include "desktop/region.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace desktop {
namespace {

struct Span {
  std::int32_t left;
  std::int32_t right;
  bool operator==(const Span&) const = default;
};

// Region data is little-endian whatever the host; assemble bytes instead of casting, since the
// block may sit at any alignment.
std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) |
         (std::uint32_t{bytes[at + 2]} << 16) | (std::uint32_t{bytes[at + 3]} << 24);
}

std::int32_t ReadI32(std::span<const std::uint8_t> bytes, std::size_t at) {
  const std::uint32_t u = ReadU32(bytes, at);
  std::int32_t v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

std::int32_t ClampToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

Region Region::FromRect(const Rect& r) {
  Region out;
  if (!r.Empty()) {
    out.rects_.push_back(r);
  }
  return out;
}

Region Region::FromRects(std::span<const Rect> rects) {
  // Cut the plane into horizontal slabs at every edge; within a slab coverage is uniform in y,
  // so its spans are just the merged x-ranges of the rectangles spanning it.
  std::vector<std::int32_t> ys;
  for (const Rect& r : rects) {
    if (!r.Empty()) {
      ys.push_back(r.top);
      ys.push_back(r.bottom);
    }
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  Region out;
  std::vector<Span> previous;  // spans of the band that ends last in out
  std::vector<Span> spans;
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    const std::int32_t top = ys[i];
    const std::int32_t bottom = ys[i + 1];
    spans.clear();
    for (const Rect& r : rects) {
      if (!r.Empty() && r.top <= top && r.bottom >= bottom) {
        spans.push_back({r.left, r.right});
      }
    }
    if (spans.empty()) {
      continue;
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.left < b.left; });
    std::size_t merged = 0;
    for (std::size_t j = 1; j < spans.size(); ++j) {
      if (spans[j].left <= spans[merged].right) {
        spans[merged].right = std::max(spans[merged].right, spans[j].right);
      } else {
        spans[++merged] = spans[j];
      }
    }
    spans.resize(merged + 1);

    std::vector<Rect>& rs = out.rects_;
    if (!rs.empty() && rs.back().bottom == top && spans == previous) {
      // Same spans directly below the last band: grow that band instead of starting one.
      for (std::size_t k = rs.size() - spans.size(); k < rs.size(); ++k) {
        rs[k].bottom = bottom;
      }
      continue;
    }
    for (const Span& s : spans) {
      rs.push_back({s.left, top, s.right, bottom});
    }
    previous.swap(spans);
  }
  return out;
}

std::optional<Region> Region::FromRegionData(std::span<const std::uint8_t> block) {
  constexpr std::size_t kHeaderSize = 32;
  constexpr std::size_t kRectSize = 16;
  constexpr std::uint32_t kRectangles = 1;
  if (block.size() < kHeaderSize) {
    return std::nullopt;
  }
  const std::uint32_t dw_size = ReadU32(block, 0);
  const std::uint32_t type = ReadU32(block, 4);
  const std::uint32_t count = ReadU32(block, 8);
  const std::uint32_t rgn_size = ReadU32(block, 12);
  // 64-bit arithmetic: a hostile count must not wrap 16 * count back onto a matching size.
  const std::uint64_t rect_bytes = std::uint64_t{count} * kRectSize;
  if (dw_size != kHeaderSize || type != kRectangles || rgn_size != rect_bytes ||
      block.size() != kHeaderSize + rect_bytes) {
    return std::nullopt;
  }
  // rcBound is advisory; the rectangles alone define the region.
  std::vector<Rect> rects(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + i * kRectSize;
    rects[i] = {ReadI32(block, at), ReadI32(block, at + 4), ReadI32(block, at + 8),
                ReadI32(block, at + 12)};
  }
  return FromRects(rects);
}

Region Region::Union(const Region& other) const {
  std::vector<Rect> all = rects_;
  all.insert(all.end(), other.rects_.begin(), other.rects_.end());
  return FromRects(all);
}

Region Region::Offset(std::int32_t dx, std::int32_t dy) const {
  Region out;
  out.rects_.reserve(rects_.size());
  bool clamped = false;
  auto shift = [&clamped](std::int32_t v, std::int32_t d) {
    const std::int64_t wide = std::int64_t{v} + d;
    const std::int32_t narrow = ClampToInt32(wide);
    clamped = clamped || narrow != wide;
    return narrow;
  };
  for (const Rect& r : rects_) {
    out.rects_.push_back(
        {shift(r.left, dx), shift(r.top, dy), shift(r.right, dx), shift(r.bottom, dy)});
  }
  // A plain shift keeps band form; only pinning at the coordinate limits can collapse or join
  // rectangles, so only then is a rebuild needed.
  return clamped ? FromRects(out.rects_) : out;
}

Region Region::Scaled(std::int32_t factor) const {
  Region out;
  out.rects_.reserve(rects_.size());
  bool clamped = false;
  auto scale = [&clamped, factor](std::int32_t v) {
    const std::int64_t wide = std::int64_t{v} * factor;
    const std::int32_t narrow = ClampToInt32(wide);
    clamped = clamped || narrow != wide;
    return narrow;
  };
  for (const Rect& r : rects_)
    out.rects_.push_back({scale(r.left), scale(r.top), scale(r.right), scale(r.bottom)});
  // Stretching keeps order, gaps and equal spans, so band form holds unless a value was pinned.
  return clamped ? FromRects(out.rects_) : out;
}

Region Region::Intersect(const Rect& r) const {
  std::vector<Rect> clipped;
  for (const Rect& own : rects_) {
    const Rect c{std::max(own.left, r.left), std::max(own.top, r.top), std::min(own.right, r.right),
                 std::min(own.bottom, r.bottom)};
    if (!c.Empty()) {
      clipped.push_back(c);
    }
  }
  // Clipping can make neighbouring bands equal, so normalise again.
  return FromRects(clipped);
}

bool Region::Contains(std::int32_t x, std::int32_t y) const {
  return std::any_of(rects_.begin(), rects_.end(), [x, y](const Rect& r) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  });
}

Rect Region::Bounds() const {
  if (rects_.empty()) {
    return {};
  }
  Rect b{rects_.front().left, rects_.front().top, rects_.front().right, rects_.back().bottom};
  for (const Rect& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.right = std::max(b.right, r.right);
  }
  return b;
}

}  // namespace desktop

#include "shape/region_tables.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace shape {

RGN_PictureRecord RGN_PictureData[5] = {};
RGN_TalkRecord RGN_TalkData[8] = {};
std::int16_t RGN_PictureDataReady = 0;
std::int16_t RGN_TalkDataReady = 0;

namespace {

// Each list is in the band form Windows keeps region data in (sorted by top, then left; one
// top and bottom per band; no overlap, no touching within a band), because ExtCreateRegion is
// given the rectangles as they are stored. Right and bottom are exclusive.
// clang-format off
// Shape 0: the mole; the two one-pixel gaps in row 10 are its eye highlights.
constexpr desktop::Rect kMoleRects[] = {
    {16, 5, 20, 6}, {14, 6, 22, 7}, {13, 7, 23, 8}, {12, 8, 24, 10}, {11, 10, 15, 11},
    {16, 10, 21, 11}, {22, 10, 25, 11}, {11, 11, 25, 18}, {10, 18, 26, 22}, {11, 22, 25, 26},
    {9, 26, 28, 27},
};

// Shape 1: the hit mole: head one row lower, eyes shut, so no gaps.
constexpr desktop::Rect kHitMoleRects[] = {
    {16, 6, 20, 7}, {14, 7, 22, 8}, {13, 8, 23, 9}, {12, 9, 24, 11}, {11, 11, 25, 18},
    {10, 18, 26, 22}, {11, 22, 25, 26}, {9, 26, 28, 27},
};

// Shape 2: the strokes of the digits 0 to 9, one band per pixel row.
constexpr desktop::Rect kDigitBarRects[] = {
    {3, 4, 6, 5}, {39, 4, 42, 5}, {75, 4, 78, 5}, {111, 4, 114, 5}, {150, 4, 151, 5},
    {183, 4, 187, 5}, {221, 4, 223, 5}, {254, 4, 259, 5}, {291, 4, 294, 5}, {327, 4, 330, 5},
    {2, 5, 4, 6}, {5, 5, 7, 6}, {40, 5, 42, 6}, {74, 5, 79, 6}, {110, 5, 111, 6},
    {113, 5, 115, 6}, {149, 5, 151, 6}, {183, 5, 186, 6}, {219, 5, 221, 6}, {254, 5, 259, 6},
    {290, 5, 292, 6}, {293, 5, 295, 6}, {326, 5, 328, 6}, {329, 5, 331, 6},
    {2, 6, 4, 7}, {5, 6, 7, 7}, {40, 6, 42, 7}, {74, 6, 75, 7}, {77, 6, 79, 7}, {113, 6, 115, 7},
    {148, 6, 151, 7}, {183, 6, 184, 7}, {219, 6, 220, 7}, {257, 6, 258, 7}, {290, 6, 292, 7},
    {293, 6, 295, 7}, {326, 6, 328, 7}, {329, 6, 331, 7},
    {2, 7, 4, 8}, {5, 7, 7, 8}, {40, 7, 42, 8}, {77, 7, 78, 8}, {112, 7, 114, 8},
    {147, 7, 148, 8}, {149, 7, 151, 8}, {182, 7, 186, 8}, {218, 7, 222, 8}, {257, 7, 258, 8},
    {291, 7, 294, 8}, {326, 7, 328, 8}, {329, 7, 331, 8},
    {2, 8, 4, 9}, {5, 8, 7, 9}, {40, 8, 42, 9}, {77, 8, 78, 9}, {113, 8, 115, 9},
    {146, 8, 147, 9}, {149, 8, 151, 9}, {182, 8, 187, 9}, {218, 8, 220, 9}, {221, 8, 223, 9},
    {257, 8, 258, 9}, {291, 8, 294, 9}, {327, 8, 331, 9},
    {2, 9, 4, 10}, {5, 9, 7, 10}, {40, 9, 42, 10}, {75, 9, 77, 10}, {113, 9, 115, 10},
    {146, 9, 152, 10}, {186, 9, 187, 10}, {218, 9, 220, 10}, {221, 9, 223, 10}, {256, 9, 257, 10},
    {290, 9, 292, 10}, {293, 9, 295, 10}, {329, 9, 330, 10},
    {2, 10, 4, 11}, {5, 10, 7, 11}, {40, 10, 42, 11}, {75, 10, 79, 11}, {110, 10, 111, 11},
    {113, 10, 115, 11}, {149, 10, 151, 11}, {182, 10, 184, 11}, {185, 10, 186, 11},
    {218, 10, 220, 11}, {221, 10, 223, 11}, {256, 10, 257, 11}, {290, 10, 292, 11},
    {293, 10, 295, 11}, {328, 10, 330, 11},
    {3, 11, 6, 12}, {39, 11, 43, 12}, {74, 11, 79, 12}, {111, 11, 114, 12}, {149, 11, 151, 12},
    {182, 11, 185, 12}, {219, 11, 222, 12}, {256, 11, 257, 12}, {291, 11, 294, 12},
    {326, 11, 328, 12},
};

// Shape 3: the score plate inside its blue border.
constexpr desktop::Rect kScorePlateRects[] = {
    {1, 1, 31, 18},
};

// Shape 10000: balloon left end with the tail at its lower left.
constexpr desktop::Rect kBalloonLeftTailRects[] = {
    {7, 1, 8, 2}, {5, 2, 8, 3}, {3, 3, 8, 5}, {2, 5, 8, 6}, {1, 6, 8, 11}, {2, 11, 8, 14},
    {1, 14, 8, 16}, {0, 16, 5, 17}, {0, 17, 3, 18},
};

// Shape 10001: balloon right end.
constexpr desktop::Rect kBalloonRightRects[] = {
    {0, 1, 1, 2}, {0, 2, 3, 3}, {0, 3, 5, 5}, {0, 5, 6, 6}, {0, 6, 7, 11}, {0, 11, 6, 12},
    {0, 12, 5, 14}, {0, 14, 3, 15}, {0, 15, 1, 16},
};

// Shape 10002: balloon left end.
constexpr desktop::Rect kBalloonLeftRects[] = {
    {6, 1, 7, 2}, {4, 2, 7, 3}, {2, 3, 7, 5}, {1, 5, 7, 6}, {0, 6, 7, 11}, {1, 11, 7, 12},
    {2, 12, 7, 14}, {4, 14, 7, 15}, {6, 15, 7, 16},
};

// Shape 10003: balloon right end with the tail at its lower right.
constexpr desktop::Rect kBalloonRightTailRects[] = {
    {0, 1, 1, 2}, {0, 2, 3, 3}, {0, 3, 5, 5}, {0, 5, 6, 6}, {0, 6, 7, 11}, {0, 11, 6, 14},
    {0, 14, 7, 16}, {3, 16, 8, 17}, {5, 17, 8, 18},
};

// Shape 10004: outline of the left end with tail, open towards the body.
constexpr desktop::Rect kBalloonLeftTailEdgeRects[] = {
    {7, 1, 8, 2}, {5, 2, 7, 3}, {3, 3, 5, 4}, {3, 4, 4, 5}, {2, 5, 3, 6}, {1, 6, 2, 11},
    {2, 11, 3, 12}, {2, 12, 4, 13}, {2, 13, 3, 14}, {1, 14, 2, 15}, {1, 15, 2, 16},
    {5, 15, 8, 16}, {0, 16, 1, 17}, {3, 16, 5, 17}, {0, 17, 3, 18},
};

// Shape 10005: outline of the right end.
constexpr desktop::Rect kBalloonRightEdgeRects[] = {
    {0, 1, 1, 2}, {1, 2, 3, 3}, {3, 3, 5, 4}, {4, 4, 5, 5}, {5, 5, 6, 6}, {6, 6, 7, 11},
    {5, 11, 6, 12}, {4, 12, 5, 13}, {3, 13, 5, 14}, {1, 14, 3, 15}, {0, 15, 1, 16},
};

// Shape 10006: outline of the left end.
constexpr desktop::Rect kBalloonLeftEdgeRects[] = {
    {6, 1, 7, 2}, {4, 2, 6, 3}, {2, 3, 4, 4}, {2, 4, 3, 5}, {1, 5, 2, 6}, {0, 6, 1, 11},
    {1, 11, 2, 12}, {2, 12, 3, 13}, {2, 13, 4, 14}, {4, 14, 6, 15}, {6, 15, 7, 16},
};

// Shape 10007: outline of the right end with tail.
constexpr desktop::Rect kBalloonRightTailEdgeRects[] = {
    {0, 1, 1, 2}, {1, 2, 3, 3}, {3, 3, 5, 4}, {4, 4, 5, 5}, {5, 5, 6, 6}, {6, 6, 7, 11},
    {5, 11, 6, 12}, {4, 12, 6, 13}, {5, 13, 6, 14}, {6, 14, 7, 15}, {0, 15, 3, 16},
    {6, 15, 7, 16}, {3, 16, 5, 17}, {7, 16, 8, 17}, {5, 17, 8, 18},
};
// clang-format on

using RectList = std::span<const desktop::Rect>;

constexpr RectList kPictureShapes[] = {kMoleRects, kHitMoleRects, kDigitBarRects, kScorePlateRects};
constexpr RectList kTalkShapes[] = {
    kBalloonLeftTailRects,  kBalloonRightRects,         kBalloonLeftRects,
    kBalloonRightTailRects, kBalloonLeftTailEdgeRects,  kBalloonRightEdgeRects,
    kBalloonLeftEdgeRects,  kBalloonRightTailEdgeRects,
};

template <typename Record>
constexpr std::size_t kCapacity = std::extent_v<decltype(Record::rects)>;

constexpr bool FitsIn(std::span<const RectList> lists, std::size_t capacity) {
  return std::ranges::all_of(lists, [capacity](RectList l) { return l.size() <= capacity; });
}
static_assert(std::size(kPictureShapes) <= std::size(RGN_PictureData));
static_assert(std::size(kTalkShapes) == std::size(RGN_TalkData));
static_assert(FitsIn(kPictureShapes, kCapacity<RGN_PictureRecord>));
static_assert(FitsIn(kTalkShapes, kCapacity<RGN_TalkRecord>));

constexpr std::uint32_t kHeaderSize = 32;  // sizeof(RGNDATAHEADER)
constexpr std::uint32_t kRectangles = 1;   // RDH_RECTANGLES

desktop::Rect BoundingBox(RectList rects) {
  desktop::Rect box = rects.front();
  for (const desktop::Rect& r : rects.subspan(1)) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  return box;
}

template <typename Record>
void WriteRecord(Record& record, RectList rects) {
  const auto count = static_cast<std::uint32_t>(rects.size());
  record.dwSize = kHeaderSize;
  record.iType = kRectangles;
  record.nCount = count;
  record.nRgnSize = count * static_cast<std::uint32_t>(sizeof(desktop::Rect));
  record.rcBound = BoundingBox(rects);
  std::ranges::copy(rects, std::begin(record.rects));
}

template <typename Record>
std::span<const std::uint8_t> DataBytes(const Record& record) {
  // Clamped so that a header written by hand can never reach past the record.
  const std::size_t size =
      std::min<std::size_t>(std::size_t{record.dwSize} + record.nRgnSize, sizeof(Record));
  return {reinterpret_cast<const std::uint8_t*>(&record), size};
}

}  // namespace

void RGN_InitPictureData() {
  for (std::size_t i = 0; i < std::size(kPictureShapes); ++i) {
    WriteRecord(RGN_PictureData[i], kPictureShapes[i]);
  }
}

void RGN_InitTalkData() {
  for (std::size_t i = 0; i < std::size(kTalkShapes); ++i) {
    WriteRecord(RGN_TalkData[i], kTalkShapes[i]);
  }
}

std::optional<std::span<const std::uint8_t>> RGN_RecordBytes(int id) {
  constexpr int kTalkBase = 10000;
  if (id >= kTalkBase) {
    const int index = id - kTalkBase;
    if (index >= static_cast<int>(std::size(RGN_TalkData))) {
      return std::nullopt;
    }
    return DataBytes(RGN_TalkData[index]);
  }
  if (id < 0 || id >= static_cast<int>(std::size(RGN_PictureData))) {
    return std::nullopt;
  }
  return DataBytes(RGN_PictureData[id]);
}

void ResetRegionTables() {
  std::ranges::fill(RGN_PictureData, RGN_PictureRecord{});
  std::ranges::fill(RGN_TalkData, RGN_TalkRecord{});
  RGN_PictureDataReady = 0;
  RGN_TalkDataReady = 0;
}

}  // namespace shape

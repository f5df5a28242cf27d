#pragma once
// The stored outlines of every shaped window: records laid out exactly as a Windows region data
// block (RGNDATAHEADER followed by RECT slots), so the first dwSize + nRgnSize bytes of a filled
// record go to ExtCreateRegion unchanged.
//
// Shape ids 0 to 3 are the picture shapes (mole, hit mole, digit bar, score plate), each the
// non-background pixels of the picture of the same index; ids 10000 to 10007 are the pieces the
// speech balloon is assembled from.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "desktop/region.h"

namespace shape {

// The records are handed to the platform byte for byte, as they lie in memory.
static_assert(std::endian::native == std::endian::little);

struct RGN_PictureRecord {
  std::uint32_t dwSize;
  std::uint32_t iType;
  std::uint32_t nCount;
  std::uint32_t nRgnSize;
  desktop::Rect rcBound;
  desktop::Rect rects[103];
};

struct RGN_TalkRecord {
  std::uint32_t dwSize;
  std::uint32_t iType;
  std::uint32_t nCount;
  std::uint32_t nRgnSize;
  desktop::Rect rcBound;
  desktop::Rect rects[15];
};

static_assert(sizeof(desktop::Rect) == 16);
static_assert(sizeof(RGN_PictureRecord) == 1680);
static_assert(sizeof(RGN_TalkRecord) == 272);
static_assert(offsetof(RGN_PictureRecord, rcBound) == 16);
static_assert(offsetof(RGN_PictureRecord, rects) == 32);
static_assert(offsetof(RGN_TalkRecord, rects) == 32);

// Zero at program start. Record 4 of the picture table is never filled.
extern RGN_PictureRecord RGN_PictureData[5];
extern RGN_TalkRecord RGN_TalkData[8];
// 0 until the table is filled, then -1; the callers that fill on first use set them.
extern std::int16_t RGN_PictureDataReady;
extern std::int16_t RGN_TalkDataReady;

// Writes records 0 to 3 of RGN_PictureData; sets no flag.
void RGN_InitPictureData();
// Writes records 0 to 7 of RGN_TalkData (shapes 10000 to 10007); sets no flag.
void RGN_InitTalkData();

// The region-data bytes of a shape: the first dwSize + nRgnSize bytes of its record, so an
// unfilled record gives an empty span. Ids of 10000 and up name RGN_TalkData[id - 10000], smaller
// ids RGN_PictureData[id]; an index outside the table gives nullopt.
std::optional<std::span<const std::uint8_t>> RGN_RecordBytes(int id);

// Both tables back to all zero and both flags to 0, as at program start.
void ResetRegionTables();

}  // namespace shape

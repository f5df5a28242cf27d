/*
 * Wraps the GDI objects behind window shapes and images: a region built from a list of rectangles,
 * and a 32-bit bitmap held selected in its own memory DC. A surface has its DC, bitmap and pixel
 * pointer together or none of them, and every path that gives them up goes through Release. A
 * count of live GDI objects stands beside these.
 */
#include "desktop/win32/win32_gdi.h"

#include <cstring>
#include <utility>
#include <vector>

namespace desktop::win32 {

int GdiObjectCount() {
  const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (counted != 0) return static_cast<int>(counted);
  // Wine does not count them: look at every slot of its handle table instead, which answers
  // for a handle given by its slot alone.
  int live = 0;
  for (std::uintptr_t slot = 1; slot <= 0xFFFF; ++slot) {
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(slot)) != 0) ++live;
  }
  return live;
}

UniqueRegion MakeRegion(const Region& region) {
  const std::vector<Rect>& rects = region.Rects();
  const Rect bounds = region.Bounds();
  // One block holds the header and then the rectangles, packed: three of them take 32 + 3 * 16 =
  // 80 bytes.
  std::vector<std::uint8_t> block(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  RGNDATAHEADER header{};
  header.dwSize = sizeof(RGNDATAHEADER);
  header.iType = RDH_RECTANGLES;
  header.nCount = static_cast<DWORD>(rects.size());
  header.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  header.rcBound = RECT{bounds.left, bounds.top, bounds.right, bounds.bottom};
  std::memcpy(block.data(), &header, sizeof header);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const RECT r{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
    std::memcpy(block.data() + sizeof header + i * sizeof(RECT), &r, sizeof r);
  }
  return UniqueRegion(ExtCreateRegion(nullptr, static_cast<DWORD>(block.size()),
                                      reinterpret_cast<const RGNDATA*>(block.data())));
}

DibSurface::DibSurface(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, like our pixel buffers
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Either call may fail alone; Release frees whichever succeeded, and the surface stays empty
  // with size 0 x 0.
  if (dc_ == nullptr || bitmap_ == nullptr || bits == nullptr) {
    Release();
    return;
  }
  // The DC's first bitmap is kept, as Release must put it back.
  original_ = SelectObject(dc_, bitmap_);
  bits_ = static_cast<std::uint32_t*>(bits);
  width_ = width;
  height_ = height;
}

DibSurface::~DibSurface() {
  Release();
}

DibSurface::DibSurface(DibSurface&& other) noexcept {
  *this = std::move(other);
}

DibSurface& DibSurface::operator=(DibSurface&& other) noexcept {
  if (this != &other) {
    // Once this has nulled the members, the swaps leave the other surface empty, so its destructor
    // frees nothing.
    Release();
    std::swap(dc_, other.dc_);
    std::swap(bitmap_, other.bitmap_);
    std::swap(original_, other.original_);
    std::swap(bits_, other.bits_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
  }
  return *this;
}

void DibSurface::Release() {
  // GDI will not delete a bitmap still selected in a DC, so this comes first. The pixels go with
  // the bitmap.
  if (dc_ != nullptr && original_ != nullptr) SelectObject(dc_, original_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  if (dc_ != nullptr) DeleteDC(dc_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  original_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
}

}  // namespace desktop::win32

// Writes the program's icon as an .ico file for the resource compiler. It runs on the machine
// that builds, so it is plain C++ with no Windows headers (and zlib, for the PNG).
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

#include "desktop/picture.h"
#include "forms/pictures.h"

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A PNG chunk: its length, type and data, and the CRC of type and data.
void PutChunk(std::vector<std::uint8_t>& out, std::string_view type,
              const std::vector<std::uint8_t>& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t from = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, static_cast<std::uint32_t>(
                    crc32(0, out.data() + from, static_cast<uInt>(out.size() - from))));
}

// The picture as a PNG in 8-bit RGBA, each row unfiltered; empty if zlib fails.
std::vector<std::uint8_t> Png(const desktop::Picture& p) {
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < p.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < p.width; ++x) {
      const desktop::Argb px = p.At(x, y);
      for (const int shift : {16, 8, 0, 24})  // R, G, B, A
        raw.push_back(static_cast<std::uint8_t>(px >> shift));
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    return {};
  packed.resize(packedSize);

  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBig32(header, static_cast<std::uint32_t>(p.width));
  PutBig32(header, static_cast<std::uint32_t>(p.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

// The icon file: its directory, then each image. One of 256 pixels is a PNG, as Windows takes
// it at that size (in bitmaps it would be four times the size); each smaller one is 32 bits,
// its bitmap header of twice the height, the pixels bottom-up, then the one-bit mask (set where
// transparent), each mask row padded to 32 bits.
std::vector<std::uint8_t> IconFile(const std::vector<desktop::Picture>& images) {
  std::vector<std::uint8_t> out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon
  Put16(out, static_cast<std::uint32_t>(images.size()));
  std::uint32_t at = 6 + 16 * static_cast<std::uint32_t>(images.size());
  std::vector<std::vector<std::uint8_t>> masks;
  std::vector<std::vector<std::uint8_t>> pngs;
  for (const desktop::Picture& p : images) {
    const bool png = p.width >= 256;
    masks.push_back(png ? std::vector<std::uint8_t>{}
                        : desktop::TransparencyMask(p, 4, desktop::RowOrder::kBottomUp));
    pngs.push_back(png ? Png(p) : std::vector<std::uint8_t>{});
    if (png && pngs.back().empty()) return {};
    const std::uint32_t bytes = png ? static_cast<std::uint32_t>(pngs.back().size())
                                    : 40 + static_cast<std::uint32_t>(p.width * p.height) * 4 +
                                          static_cast<std::uint32_t>(masks.back().size());
    out.push_back(static_cast<std::uint8_t>(p.width));  // 256 is 0
    out.push_back(static_cast<std::uint8_t>(p.height));
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits a pixel
    Put32(out, bytes);
    Put32(out, at);  // where the image starts
    at += bytes;
  }
  for (std::size_t i = 0; i < images.size(); ++i) {
    const desktop::Picture& p = images[i];
    if (!pngs[i].empty()) {
      out.insert(out.end(), pngs[i].begin(), pngs[i].end());
      continue;
    }
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(p.width));
    Put32(out, static_cast<std::uint32_t>(p.height * 2));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);  // BI_RGB
    Put32(out, static_cast<std::uint32_t>(p.width * p.height) * 4 +
                   static_cast<std::uint32_t>(masks[i].size()));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = p.height - 1; y >= 0; --y) {
      for (int x = 0; x < p.width; ++x)
        Put32(out, p.At(x, y));  // 0xAARRGGBB is B, G, R, A in the file
    }
    out.insert(out.end(), masks[i].begin(), masks[i].end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
    return 2;
  }
  // The sizes Windows shows: small icons, Explorer's lists, the desktop, its large views.
  std::vector<desktop::Picture> images;
  for (const int size : {16, 24, 32, 48, 64, 256})
    images.push_back(forms::IconPictureAt(size));
  const std::vector<std::uint8_t> bytes = IconFile(images);
  if (bytes.empty()) {
    std::fprintf(stderr, "%s: the PNG could not be compressed\n", argv[0]);
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}

// Writes the program's icon as an .ico file for the resource compiler. It runs on the machine
// that builds, so it is plain C++ with no Windows headers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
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

// The icon file: its directory, then each image in 32 bits, its bitmap header of twice the
// height, the pixels bottom-up, then the one-bit mask (set where transparent), each mask row
// padded to 32 bits.
std::vector<std::uint8_t> IconFile(const std::vector<desktop::Picture>& images) {
  std::vector<std::uint8_t> out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon
  Put16(out, static_cast<std::uint32_t>(images.size()));
  std::uint32_t at = 6 + 16 * static_cast<std::uint32_t>(images.size());
  std::vector<std::vector<std::uint8_t>> masks;
  for (const desktop::Picture& p : images) {
    masks.push_back(desktop::TransparencyMask(p, 4, desktop::RowOrder::kBottomUp));
    const std::uint32_t bytes = 40 + static_cast<std::uint32_t>(p.width * p.height) * 4 +
                                static_cast<std::uint32_t>(masks.back().size());
    out.push_back(static_cast<std::uint8_t>(p.width));  // 256 would be 0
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
  for (const int size : {16, 24, 32, 48, 64})
    images.push_back(forms::IconPictureAt(size));
  const std::vector<std::uint8_t> bytes = IconFile(images);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}

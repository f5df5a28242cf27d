// Writes the program's icon as an .ico file for the resource compiler. It runs on the machine
// that builds, so it is plain C++ with no Windows headers.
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

// One 32-bit image: a bitmap header of twice the height, the pixels bottom-up, then the
// one-bit mask (set where transparent), each mask row padded to 32 bits.
std::vector<std::uint8_t> IconFile(const desktop::Picture& p) {
  const std::vector<std::uint8_t> mask =
      desktop::TransparencyMask(p, 4, desktop::RowOrder::kBottomUp);
  const std::uint32_t imageBytes = 40 + static_cast<std::uint32_t>(p.width * p.height) * 4 +
                                   static_cast<std::uint32_t>(mask.size());
  std::vector<std::uint8_t> out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon
  Put16(out, 1);  // one image
  out.push_back(static_cast<std::uint8_t>(p.width));
  out.push_back(static_cast<std::uint8_t>(p.height));
  out.push_back(0);  // no palette
  out.push_back(0);
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits a pixel
  Put32(out, imageBytes);
  Put32(out, 6 + 16);  // where the image starts

  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(p.width));
  Put32(out, static_cast<std::uint32_t>(p.height * 2));
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);  // BI_RGB
  Put32(out, imageBytes - 40);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = p.height - 1; y >= 0; --y) {
    for (int x = 0; x < p.width; ++x)
      Put32(out, p.At(x, y));  // 0xAARRGGBB is B, G, R, A in the file
  }
  out.insert(out.end(), mask.begin(), mask.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
    return 2;
  }
  const std::vector<std::uint8_t> bytes = IconFile(forms::IconPicture());
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}

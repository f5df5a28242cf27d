#pragma once
// The sizes of the game's windows that the desktop's rules go by: the mole (the start mole at
// the prompt) and the digit bar. The form runtime sizes the windows in twips (shape/shaping.cpp);
// the pictures were drawn at 15 twips a pixel, where those twips and their pixels agree.
namespace desktop {

constexpr int kPictureTwipsPerPixel = 15;

constexpr int kMoleWidthTwips = 450;  // shapes 0 and 1, the mole and the hit mole
constexpr int kMoleHeightTwips = 435;
constexpr int kDigitBarWidthTwips = 5010;  // shape 2
constexpr int kDigitBarHeightTwips = 225;

static_assert(kMoleHeightTwips % kPictureTwipsPerPixel == 0 &&
                  kDigitBarWidthTwips % kPictureTwipsPerPixel == 0,
              "a picture is a whole number of pixels");

// The start mole's picture's height and the digit bar's picture's width, in pixels
// (tests/services_test.cpp holds them against the pictures).
constexpr int kStartMoleHeightPx = kMoleHeightTwips / kPictureTwipsPerPixel;
constexpr int kDigitBarWidthPx = kDigitBarWidthTwips / kPictureTwipsPerPixel;

}  // namespace desktop

#pragma once
// The game's pictures, drawn as pixel maps in source and built once on first use.
#include "desktop/picture.h"

namespace forms {

// The picture behind shape id 0 (mole), 1 (hit mole), 2 (digit strip) or 3 (score plate); each
// shape is exactly the pixels that differ from the picture's top-left pixel. Any other id throws
// std::out_of_range.
const desktop::Picture& ShapePicture(int id);

// frmSCO's own background: the same image as ShapePicture(3).
const desktop::Picture& ScorePlatePicture();

// The program's icon, 32 x 32; pixels outside the drawing are desktop::kTransparent.
const desktop::Picture& IconPicture();

// The icon at `size` x `size` for the desktop's icon themes, each pixel one of a drawing's, never
// a blend: at 32 and above the icon's, in whole blocks at a multiple of 32 and in blocks of two
// sizes between; below 32 those of a 16 x 16 drawing of the same mole, likewise.
desktop::Picture IconPictureAt(int size);

}  // namespace forms

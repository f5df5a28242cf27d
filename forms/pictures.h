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

}  // namespace forms

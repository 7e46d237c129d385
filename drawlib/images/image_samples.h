// The sample files of `vekimg sample`: one file per image kind the suite
// meets and PASTES.DRW, a drawing that pastes each of them over hatched
// fills and a fill with holes.
#pragma once

#include <string>

// Writes into `folder` (a Windows text, made when missing): b1.bmp, b4.bmp,
// b8.bmp, b24.bmp, os2.bmp, scan.tif (two 1-bit pages), photo.jpg,
// logo.gif, alpha.png, frame.wmf (placeable, a red square frame), ellipse.emf
// and PASTES.DRW. False with a reason.
bool VekImg_WriteSamples(const std::string& folder, std::string* error);

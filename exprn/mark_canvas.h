#pragma once

#include "platform/gdi/gdi.h"

// A square 24-bit picture for a dialog's mark pictures: white, drawn with the
// black stock pen and no brush. The picture is the caller's once taken; a
// canvas whose bitmap could not be made has dc() 0.
class MarkCanvas {
 public:
  explicit MarkCanvas(int size);
  ~MarkCanvas();
  MarkCanvas(const MarkCanvas&) = delete;
  MarkCanvas& operator=(const MarkCanvas&) = delete;

  HDC dc() const { return dc_; }
  // The finished picture, out of the canvas (0 when none was made).
  HBITMAP Take();

 private:
  HBITMAP bitmap_ = 0;
  HDC dc_ = 0;
  HGDIOBJ old_bitmap_ = 0, old_pen_ = 0, old_brush_ = 0;
};

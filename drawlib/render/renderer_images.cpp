// The image pass: the drawing's background image and its pasted images,
// drawn into the image layer.
#include "drawlib/render/renderer_state.h"

void MonDraw_DrawBackgroundImage() {
  // Bitmaps are drawn once the image files are readable here.
}

void MonDraw_DrawPaste(const uint8_t*, int) {
  MonRenderer& r = MonState();
  // Only as many pasted images as the drawing counts are drawn.
  if (++r.pastes_drawn > r.paste_count || !r.show_pasted) return;
}

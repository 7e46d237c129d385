// Showing a file in the monitor: images and metafiles become temporary
// drawings first; the renderer opens the drawing for the machine.
#include <cstring>

#include "drawlib/drawing_file_check.h"
#include "drawlib/images/image_drafts.h"
#include "drawlib/images/image_type.h"
#include "platform/kernel/files.h"
#include "tools/monitor/monitor_object.h"
#include "toolframe/temp_names.h"

namespace {

// Turns an image or metafile into a drawing in `drawing`; the path to show,
// or null when the conversion failed. Other files are shown as they are.
const char* drawingOf(const char* path, char* drawing, char* bitmap) {
  switch (Img_QueryClass(path)) {
    case IMG_CLASS_BMP:
      return VekDb_WinBmp_ToDraft(path, drawing) ? drawing : nullptr;
    case IMG_CLASS_CONVERT:
      if (!Img_ConvertToBmp(path, bitmap)) return nullptr;
      return VekDb_WinBmp_ToDraft(bitmap, drawing) ? drawing : nullptr;
    case IMG_CLASS_META:
      return VekDb_EnhMeta_ToDraft(path, drawing) ? drawing : nullptr;
    default:
      return path;
  }
}

}  // namespace

int Mon_OpenDrawing(HMONITORVIEW mon, const char* path, int machine_id, int mirror) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  if (!path || !path[0]) return -2;
  char drawing[260] = "", bitmap[260] = "";
  TmpFile_UniqueNameExt(machine_id, drawing, "001");
  TmpFile_UniqueNameExt(machine_id, bitmap, "BMP");
  const char* shown = drawingOf(path, drawing, bitmap);
  const bool converted = shown == drawing;
  auto dropNew = [&] {
    DeleteFile(drawing);
    DeleteFile(bitmap);
  };
  if (!shown || !VekDb_IsDrawingFile(shown, m->read_only ? 0 : 1)) {
    dropNew();
    return -2;
  }
  if (!converted) dropNew();
  Mon_DropTempFiles(m);
  if (converted) {
    std::strcpy(m->temp_drawing, drawing);
    std::strcpy(m->temp_bitmap, bitmap);
  }
  if (m->drawing) MonDraw_Close(m->drawing);
  m->drawing = MonDraw_Open(shown, machine_id, mirror, m->read_only);
  if (!m->drawing) return -1;
  MonDraw_SetDisplay(m->drawing, m->show_text, m->white_behind_images, m->show_background, m->show_pasted);
  MonDraw_SetBackground(m->drawing, m->white_screen, m->invert_equal);
  m->has_view = 0;
  return 0;
}

int Mon_CloseDrawing(HMONITORVIEW mon) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  if (m->drawing) MonDraw_Close(m->drawing);
  m->drawing = nullptr;
  return 0;
}

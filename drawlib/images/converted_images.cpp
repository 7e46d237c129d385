/*
 * A memo from source image to converted BMP, kept in files_; an empty entry marks a failed
 * conversion so it is not tried again.
 */
#include "drawlib/images/converted_images.h"

#include "drawlib/images/image_type.h"
#include "drawlib/prog_dlg.h"
#include "platform/kernel/files.h"
#include "toolframe/temp_names.h"

const char* ConvertedImages::Bmp(const char* source) {
  if (!source) return nullptr;
  auto found = files_.find(source);
  if (found == files_.end()) {
    char target[260] = {};
    std::string made;
    if (TmpFile_UniqueNameExt(0, target, ".BMP")) {
      ProgDlg_Open(0, 0, "イメージ変換中");
      if (Img_ConvertToBmp(source, target)) made = target;
      else DeleteFile(target);
      ProgDlg_Close();
    }
    // Failed conversions are stored too, as an empty name, so later calls return null at once.
    found = files_.emplace(source, made).first;
  }
  return found->second.empty() ? nullptr : found->second.c_str();
}

void ConvertedImages::Clear() {
  // Only files that were made exist to delete.
  for (const auto& [source, bmp] : files_)
    if (!bmp.empty()) DeleteFile(bmp.c_str());
  files_.clear();
}

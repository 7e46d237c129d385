// Images the renderer must convert before it can draw them (class 202):
// each source is converted once per open drawing into a BMP of a unique
// temporary name, reused at every render and deleted when the drawing
// closes, so that two programs never overwrite each other's file.
#pragma once

#include <map>
#include <string>

class ConvertedImages {
 public:
  ConvertedImages() = default;
  ConvertedImages(const ConvertedImages&) = delete;
  ConvertedImages& operator=(const ConvertedImages&) = delete;
  ~ConvertedImages() { Clear(); }

  // The BMP to draw for `source`: converted on first use (progress text
  // "イメージ変換中"); null when the conversion failed (not retried until
  // Clear).
  const char* Bmp(const char* source);
  // Deletes every converted file (the drawing closed).
  void Clear();
  int Count() const { return static_cast<int>(files_.size()); }

 private:
  std::map<std::string, std::string> files_;  // source -> BMP ("" failed)
};

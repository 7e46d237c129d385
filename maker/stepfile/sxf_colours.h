// SXF's sixteen predefined colours and their print colours. The maker's
// colour settings (SXFCOLOR.INI in the suite folder, section [SXFCOLOR],
// "<name>=r,g,b") change the colour a predefined colour prints in; a name
// the file lacks, or a value that is no colour, keeps SXF's own.
#pragma once

#include <array>
#include <string>

#include "platform/gdi/gdi.h"

struct SxfNamedColour {
  const char* name;
  COLORREF rgb;
};
inline constexpr int kSxfPredefinedColourCount = 16;
// In SXF's code order (code 1 is black ... 16 darkgray).
extern const SxfNamedColour kSxfPredefinedColours[kSxfPredefinedColourCount];

using SxfColourTable = std::array<COLORREF, kSxfPredefinedColourCount>;

// "<suite folder>\SXFCOLOR.INI"; empty when there is no suite folder.
std::string SxfColor_IniPath();
// SXF's own colours, each replaced by the file's entry when it is one.
SxfColourTable SxfColor_Load(const std::string& path);
// Writes every colour; false when the file cannot be written (or the path
// is empty).
bool SxfColor_Save(const std::string& path, const SxfColourTable& colours);

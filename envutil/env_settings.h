// The suite's common paint settings: two keys of section COMMON of
// VEKSUB.ini in the suite folder, which the renderer's paint handling reads
// (Paint_UseDrawingPalette, Paint_IgnorePenGroup).
#pragma once

#include <string>

inline constexpr const char* kVekEnvSection = "COMMON";
inline constexpr const char* kVekEnvKeyUsePalette = "USEZUMENPAINTPALETTE";
inline constexpr const char* kVekEnvKeyIgnorePenGroup = "IGNOREPAINTPENGROUP";

// "<suite folder>\VEKSUB.ini"; empty when there is no suite folder.
std::string VekEnv_SettingsPath();
// The key as a number (atol of up to 15 characters); 0 when it is missing
// or the path is empty.
long VekEnv_ReadKey(const std::string& path, const char* key);
// Writes "%d" of the value. False when the file cannot be written, and for
// an empty path (no suite folder), which writes nothing and leaves a trace
// line: the setting was not kept.
bool VekEnv_WriteKey(const std::string& path, const char* key, int value);

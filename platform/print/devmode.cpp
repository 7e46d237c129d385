/*
 * Builds, names and reads the packed DEVMODEA. Every text field is written through Prn_CopyText,
 * so a field always ends in a zero and is never cut inside a two-byte character. The public name
 * and the whole name in the driver area are kept in step by dmReserved1. A record from outside is
 * checked before any of it is used.
 */
#include "platform/print/devmode.h"

#include <cstring>

#include "platform/kernel/text.h"

namespace {

constexpr char kSignature[4] = {'V', 'K', 'D', 'M'};

// Makes a fixed text field end inside itself, cut before a half character.
void Terminate(char* field, size_t size) {
  std::string text(field, strnlen(field, size));
  Prn_CopyText(field, size, text);
}

}  // namespace

void Prn_CopyText(char* field, size_t field_size, const std::string& text) {
  if (field_size == 0) return;
  size_t n = 0;
  while (n < text.size() && text[n] != '\0') {
    size_t len = Kernel_IsLeadByte(static_cast<unsigned char>(text[n])) ? 2 : 1;
    // A lead byte takes its trail byte with it. With a 32-byte field and a name of two-byte
    // characters, n stops at 30, since 30 + 2 passes the 31 bytes left before the zero. A lead
    // byte at the very end of the text is dropped.
    if (n + len > field_size - 1 || n + len > text.size()) break;
    n += len;
  }
  // The field is zeroed first, so its tail stays blank and a terminator is always present.
  std::memset(field, 0, field_size);
  std::memcpy(field, text.data(), n);
}

void Prn_DevModeClear(DEVMODEA* dm) {
  std::memset(dm, 0, sizeof *dm);
  dm->dmSpecVersion = 0x0401;
  dm->dmDriverVersion = 0x0100;
  dm->dmSize = kDevModePublicSize;
  dm->dmDriverExtra = kDevModeDriverExtra;
  std::memcpy(dm->vkSignature, kSignature, 4);
  dm->vkVersion = 1;
}

bool Prn_DevModeSetName(DEVMODEA* dm, const char* name) {
  if (!dm || !name || std::strlen(name) >= sizeof dm->vkPrinterName) return false;
  Prn_CopyText(dm->dmDeviceName, sizeof dm->dmDeviceName, name);
  bool ours = Prn_DevModeHasOurArea(*dm);
  if (ours) Prn_CopyText(dm->vkPrinterName, sizeof dm->vkPrinterName, name);
  // The flag is set only when the name and its zero pass 32 bytes and the whole name was stored. A
  // 32-byte name needs 33 bytes and sets it; a 31-byte name clears it.
  dm->dmReserved1 = std::strlen(name) + 1 > sizeof dm->dmDeviceName && ours ? kDevModeLongName : 0;
  return true;
}

std::string Prn_DevModeName(const DEVMODEA& dm) {
  if (dm.dmReserved1 == kDevModeLongName && Prn_DevModeHasOurArea(dm))
    return std::string(dm.vkPrinterName, strnlen(dm.vkPrinterName, sizeof dm.vkPrinterName));
  return std::string(dm.dmDeviceName, strnlen(dm.dmDeviceName, sizeof dm.dmDeviceName));
}

bool Prn_DevModeHasOurArea(const DEVMODEA& dm) {
  return dm.dmSize == kDevModePublicSize && dm.dmDriverExtra >= kDevModeDriverExtra &&
         std::memcmp(dm.vkSignature, kSignature, 4) == 0;
}

bool Prn_DevModeImport(const void* bytes, size_t size, DEVMODEA* out) {
  if (!bytes || !out || size < kDevModePublicSize) return false;
  DEVMODEA in;
  // Only the public part reaches `in`, so the signature is read from the bytes themselves.
  std::memcpy(&in, bytes, kDevModePublicSize);
  if (in.dmSize != kDevModePublicSize || static_cast<size_t>(in.dmSize) + in.dmDriverExtra > size) return false;
  bool ours = in.dmDriverExtra >= kDevModeDriverExtra &&
              std::memcmp(static_cast<const char*>(bytes) + kDevModePublicSize, kSignature, 4) == 0;
  DEVMODEA dm;
  Prn_DevModeClear(&dm);
  if (ours) {
    // The whole 1288 bytes stay within size, which is at least 156 plus a dmDriverExtra of 1132 or
    // more. Bytes past our area are dropped when dmDriverExtra is reset.
    std::memcpy(&dm, bytes, sizeof dm);
    dm.dmDriverExtra = kDevModeDriverExtra;
    dm.vkVersion = 1;
    Terminate(dm.vkMedia, sizeof dm.vkMedia);
    Terminate(dm.vkJobOptions, sizeof dm.vkJobOptions);
    Terminate(dm.vkPrinterName, sizeof dm.vkPrinterName);
    Terminate(dm.vkOptions, sizeof dm.vkOptions);
  } else {
    // Prn_DevModeClear already wrote an empty driver area with our signature, so the result counts
    // as ours from here on.
    std::memcpy(&dm, bytes, kDevModePublicSize);
    dm.dmDriverExtra = kDevModeDriverExtra;
    // A foreign area cannot hold our long name: the public one is the name.
    if (dm.dmReserved1 == kDevModeLongName) dm.dmReserved1 = 0;
  }
  Terminate(dm.dmDeviceName, sizeof dm.dmDeviceName);
  Terminate(dm.dmFormName, sizeof dm.dmFormName);
  *out = dm;
  return true;
}

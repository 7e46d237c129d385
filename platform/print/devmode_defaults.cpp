// A printer's default settings and the merge of settings handed in.
#include <cstring>

#include "platform/print/winspool.h"

namespace {

// Sizes arrive in 0.01 mm and are stored rounded to 0.1 mm. A4's 21000 × 29700 become 2100 × 2970,
// and Letter's 21590 becomes 2159.
void SetPaper(DEVMODEA* dm, const PrnPaper& paper) {
  dm->dmPaperSize = static_cast<short>(paper.code);
  dm->dmPaperWidth = static_cast<short>((paper.width + 5) / 10);
  dm->dmPaperLength = static_cast<short>((paper.length + 5) / 10);
  Prn_CopyText(dm->dmFormName, sizeof dm->dmFormName, paper.displayName);
  Prn_CopyText(dm->vkMedia, sizeof dm->vkMedia, paper.media);
}

}  // namespace

// A name of 256 bytes or more leaves both name fields empty, because Prn_DevModeSetName then
// writes nothing. When Prn_PrinterPaper has no paper for code 0, the paper fields stay zero.
bool Prn_DefaultDevMode(const PrnPrinter& printer, DEVMODEA* out) {
  if (!out) return false;
  DEVMODEA dm;
  Prn_DevModeClear(&dm);
  Prn_DevModeSetName(&dm, printer.name.c_str());
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmCopies = 1;
  dm.dmScale = 100;
  dm.dmPrintQuality = static_cast<short>(printer.resolution);
  dm.dmYResolution = static_cast<short>(printer.resolution);
  dm.dmColor = printer.color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  dm.dmDuplex = DMDUP_SIMPLEX;
  if (auto paper = Prn_PrinterPaper(printer, 0)) SetPaper(&dm, *paper);
  *out = dm;
  return true;
}

// Each setting is taken from `in` only when its dmFields bit is set, its value is in range and the
// printer can do it. Anything else keeps dm's current value.
void Prn_MergeDevMode(const PrnPrinter& printer, const DEVMODEA& in, DEVMODEA* dm) {
  DWORD f = in.dmFields;
  if ((f & DM_ORIENTATION) &&
      (in.dmOrientation == DMORIENT_PORTRAIT || in.dmOrientation == DMORIENT_LANDSCAPE))
    dm->dmOrientation = in.dmOrientation;
  if (f & DM_PAPERSIZE) {
    if (in.dmPaperSize == kPaperUser) {
      // A user size within 1 mm .. 3 m keeps its lengths (0.1 mm).
      if (in.dmPaperWidth >= 10 && in.dmPaperLength >= 10 && in.dmPaperWidth <= 30000 &&
          in.dmPaperLength <= 30000) {
        dm->dmPaperSize = kPaperUser;
        dm->dmPaperWidth = in.dmPaperWidth;
        dm->dmPaperLength = in.dmPaperLength;
        // The names are emptied so that no earlier medium's name stays with the user size.
        dm->vkMedia[0] = 0;
        dm->dmFormName[0] = 0;
        dm->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
      }
    } else if (auto paper = Prn_PrinterPaper(printer, static_cast<unsigned short>(in.dmPaperSize))) {
      // Our list codes come from Prn_AssignPaperCodes and depend on the order of one printer's
      // list. A code that this printer lacks falls through to matching the medium name.
      SetPaper(dm, *paper);
    } else if (in.vkMedia[0]) {
      // Our list codes belong to one printer: the medium's name travels.
      if (auto byMedia = Prn_PrinterPaperByMedia(printer, in.vkMedia)) SetPaper(dm, *byMedia);
    }
    // Otherwise the printer's default paper stays.
  }
  if ((f & DM_COPIES) && in.dmCopies >= 1 && in.dmCopies <= 999) dm->dmCopies = in.dmCopies;
  if ((f & DM_PRINTQUALITY) && ((in.dmPrintQuality >= 72 && in.dmPrintQuality <= 4800) ||
                                (in.dmPrintQuality <= DMRES_DRAFT && in.dmPrintQuality >= DMRES_HIGH)))
    dm->dmPrintQuality = in.dmPrintQuality;
  // Monochrome is always accepted; colour only on a colour printer.
  if ((f & DM_COLOR) && (in.dmColor == DMCOLOR_MONOCHROME || (in.dmColor == DMCOLOR_COLOR && printer.color)))
    dm->dmColor = in.dmColor;
  // Long-edge or short-edge duplex needs a duplex printer; values outside 1..3 are ignored.
  if ((f & DM_DUPLEX) && in.dmDuplex >= DMDUP_SIMPLEX && in.dmDuplex <= DMDUP_HORIZONTAL &&
      (in.dmDuplex == DMDUP_SIMPLEX || printer.duplex))
    dm->dmDuplex = in.dmDuplex;
  if ((f & DM_DEFAULTSOURCE) && in.dmDefaultSource >= 0) dm->dmDefaultSource = in.dmDefaultSource;
  // Job and option strings are copied whole, and only from our own area. Its name and medium are
  // not merged, so the printer's own stay.
  if (Prn_DevModeHasOurArea(in)) {
    std::memcpy(dm->vkJobOptions, in.vkJobOptions, sizeof dm->vkJobOptions);
    std::memcpy(dm->vkOptions, in.vkOptions, sizeof dm->vkOptions);
  }
}

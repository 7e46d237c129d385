// The printer files of a new root: PRNDRV.INI (the sheet folder's printer
// substitutes and converters), the machines' default printer property files
// in cabinet folder 2, and the Distiller stand-in's standard job options.
#include <cstring>
#include <string>
#include <vector>

#include "data/datagen.h"
#include "drawlib/whole_file.h"
#include "platform/print/winspool.h"

namespace {

// The maker's property file stores this drive path, which ends in the same
// distiller/Settings/Standard.joboptions that DataGen_Printers writes under out_dir.
constexpr const char* kJobOptionsPath = "C:\\distiller\\Settings\\Standard.joboptions";

// Job options as Ghostscript's pdfwrite takes them (setdistillerparams).
constexpr const char* kStandardJobOptions =
    "%!\r\n"
    "% Standard: the PDF maker's job options (read before each book).\r\n"
    "<<\r\n"
    "  /AutoRotatePages /None\r\n"
    "  /CannotEmbedFontPolicy /Warning\r\n"
    "  /CompatibilityLevel 1.4\r\n"
    "  /CompressPages true\r\n"
    "  /EmbedAllFonts true\r\n"
    "  /SubsetFonts true\r\n"
    "  /MaxSubsetPct 100\r\n"
    "  /ColorImageResolution 300\r\n"
    "  /GrayImageResolution 300\r\n"
    "  /MonoImageResolution 1200\r\n"
    "  /DownsampleColorImages false\r\n"
    "  /DownsampleGrayImages false\r\n"
    "  /DownsampleMonoImages false\r\n"
    "  /PreserveOverprintSettings true\r\n"
    "  /UCRandBGInfo /Remove\r\n"
    ">> setdistillerparams\r\n"
    "<<\r\n"
    "  /HWResolution [600 600]\r\n"
    ">> setpagedevice\r\n";

// A file printer's A4 portrait settings, as the layer gives them by default.
std::vector<unsigned char> A4DevMode(const char* printer, const char* job_options) {
  // Builds a printer with a single paper, A4 given in hundredths of a millimetre (21000 x 29700
  // for 210 x 297 mm), lets Prn_AssignPaperCodes number it and has Prn_DefaultDevMode fill dm from
  // it.
  PrnPrinter p;
  p.name = printer;
  PrnPaper a4;
  a4.media = "iso_a4_210x297mm";
  a4.width = 21000;
  a4.length = 29700;
  p.papers.push_back(a4);
  Prn_AssignPaperCodes(p.papers);
  p.defaultMedia = a4.media;
  DEVMODEA dm;
  Prn_DefaultDevMode(p, &dm);
  // Only the PDF maker's file carries a job options path; nullptr leaves the field as
  // Prn_DefaultDevMode set it.
  if (job_options) Prn_CopyText(dm.vkJobOptions, sizeof dm.vkJobOptions, job_options);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&dm);
  // The file holds dmSize plus dmDriverExtra bytes, taken from the start of dm.
  return std::vector<unsigned char>(bytes, bytes + dm.dmSize + dm.dmDriverExtra);
}

}  // namespace

bool DataGen_Printers(const std::string& out_dir, std::string* error) {
  // Printer numbers 101 and 12001 are both replaced by VEK PDF, the same printer whose default
  // properties Pr101.000 and Pr12001.000 hold below.
  const std::string prndrv =
      "[SUBSTITUTE_PRNDRV]\r\n101=VEK PDF\r\n12001=VEK PDF\r\n\r\n"
      "[CONVERTER_PRNDRV]\r\nDistiller=Distiller\r\nPS=Distiller\r\nEMF=VEK-EMF\r\n";
  struct File {
    std::string path;
    std::vector<unsigned char> bytes;
  };
  // Each path starts with a slash because it is appended directly to out_dir.
  std::vector<File> files = {
      {"/sheets/PRNDRV.INI", std::vector<unsigned char>(prndrv.begin(), prndrv.end())},
      {"/cabinet/2/Pr101.000", A4DevMode("VEK PDF", nullptr)},
      {"/cabinet/2/Pr12001.000", A4DevMode("VEK PDF", nullptr)},
      {"/cabinet/2/Pr12003.000", A4DevMode("VEK PDF MAKER", kJobOptionsPath)},
      {"/distiller/Settings/Standard.joboptions",
       std::vector<unsigned char>(kStandardJobOptions, kStandardJobOptions + std::strlen(kStandardJobOptions))},
  };
  // The first failed write stops the loop, and the files already written stay on disk.
  for (const File& f : files)
    if (!WholeFile_Write(out_dir + f.path, f.bytes)) {
      *error = "cannot write " + out_dir + f.path;
      return false;
    }
  return true;
}

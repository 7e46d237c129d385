// The two builds of the plot driver differ in exactly three points: the
// output program of printer-driver machines, the printable area of the PDF
// maker's machine 12003, and the program name in the usage and stop texts.
#pragma once

struct VekDrvVariant {
  const char* program;          // "DRVVK.EXE" / "DRVVKT.EXE"
  const char* printer_program;  // output program of printer-driver machines
  int pdf_maker_zero_margins;   // machine 12003 keeps zero margins
};

// DRVVK: started by the spooler and the document print front end.
inline constexpr VekDrvVariant kVekDrvVk{"DRVVK.EXE", "DRVVKPRN.EXE", 0};
// DRVVKT: started by the PDF maker library.
inline constexpr VekDrvVariant kVekDrvVkt{"DRVVKT.EXE", "DRVVKPRT.EXE", 1};

// The suite's data generator: writes the data tree (vek/, fonts/, symbols/,
// sheets/, patterns/, cabinet/2/, distiller/Settings/) that `vekroot init`
// copies into a new root. The output is the same bytes on every run; texts
// are CP932 with CR LF.
#pragma once

#include <string>
#include <vector>

#include "drawlib/paint_writer.h"

// hershey_dir: the folder of the Hershey .jhf files; copyright: the file
// holding their acknowledgement; out_dir: a native path. false and a message
// on failure; `log` gets the notes (simplified glyphs).
bool DataGen_Run(const std::string& hershey_dir, const std::string& copyright, const std::string& out_dir,
                 std::string* error, std::string* log);

// Parts, each writing into its folder (created by DataGen_Run).
bool DataGen_Fonts(const std::string& hershey_dir, const std::string& fonts_dir, std::string* error,
                   std::string* log);
bool DataGen_Symbols(const std::string& hershey_dir, const std::string& symbols_dir, std::string* error);
bool DataGen_PaintAndPatterns(const std::string& fonts_dir, const std::string& sheets_dir,
                              const std::string& patterns_dir, std::string* error);
// The pen colour pallets of the RIP machines for the raster stage:
// "<mid>.RGB" into sheets/ of out_dir, the lines of DataGen_PenPallets.
bool DataGen_RipPallets(const std::string& out_dir, std::string* error);
// vek/Material.ini: MATERIAL01 to MATERIAL10 of machine 8651, each with its
// PrintterProfile "8651-<nn>.ICC".
bool DataGen_Materials(const std::string& vek_dir, std::string* error);
// The user lettering font USERFILE.KEY / USERFILE.DAT (Hershey script
// letters and digits) into fonts_dir and fontdib.tbl into sheets_dir.
bool DataGen_UserFont(const std::string& hershey_dir, const std::string& fonts_dir, const std::string& sheets_dir,
                      std::string* error);
bool DataGen_Texts(const std::string& copyright, const std::string& out_dir, std::string* error);
// The demonstration machines (machine_table.cpp): VEKMACHI.* and DEVINFO.INI
// into vek_dir; DMY_PEN.BIN and the frame drawings into sheets_dir.
bool DataGen_Machines(const std::string& vek_dir, const std::string& sheets_dir, std::string* error);
// The colours of the pen colour codes 1..15, shared by the paint colours and
// the pen pallets.
const std::vector<PaintRgb>& DataGen_PenColours();
// Each machine's pen colour pallet "<mid>.CLR" (lines " n r g b" for the
// colour codes 1..15) into cabinet_dir: the plot driver draws a pen in the
// pallet's colour of its colour code, and all black without the file.
bool DataGen_PenPallets(const std::string& cabinet_dir, std::string* error);
// DRAWKIND.INI (drawing kinds, their header texts and pens) into vek_dir.
bool DataGen_DrawKinds(const std::string& vek_dir, std::string* error);
// The printer files: PRNDRV.INI into sheets/, the machines' default printer
// property files Pr<mid>.000 into cabinet/2/, the Distiller stand-in's
// Standard.joboptions into distiller/Settings/ (folders of out_dir).
bool DataGen_Printers(const std::string& out_dir, std::string* error);
// Each machine's frame drawings, named as its device record names them
// (gen_frames.cpp); part of DataGen_Machines.
bool DataGen_Frames(const std::string& sheets_dir, std::string* error);

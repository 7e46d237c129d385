// The one table of what a new suite root holds.
#include <string>
#include <vector>

#include "maker/settings/root.h"
#include "platform/kernel/text.h"

const std::vector<VekRootMachine>& VekRoot_Machines() {
  static const std::vector<VekRootMachine> machines = {
      {0, "Settings common to every machine", 1, 1, 0, 1, 0},
      // Prints through a Windows printer; its printer is the PDF file printer.
      {101, "Windows printer machine (prints to the PDF file printer)", 1, 1, 0, 1, 0},
      // A plotter served by the device main program.
      {102, "Plotter served by the device main program", 1, 1, 0, 1, 0},
      // A roll plotter for long sheets, driven by the plot driver.
      {103, "Roll plotter for long sheets (plot driver)", 1, 1, 0, 1, 0},
      // A double-sided page printer with its own output program.
      {8030, "Double-sided page printer", 1, 1, 0, 1, 0},
      // A raster device driven by the RIP engine.
      {8651, "RIP raster device", 1, 1, 0, 1, 0},
      // The document print front end's machine.
      {12001, "Document print front end", 1, 1, 0, 1, 0},
      // Writes PDF files through the Distiller printer (PostScript to vekdistill).
      {12003, "PDF maker (Distiller printer)", 1, 1, 0, 1, 0},
  };
  return machines;
}

const std::vector<std::string>& VekRoot_Folders() {
  static const std::vector<std::string> folders = [] {
    std::vector<std::string> f = {
        "vek",      "spool",   "spool/0",   "tmp",       "tmp/0",     "tmp/system",
        "fonts",    "symbols", "sheets",    "patterns",  "cabrun",    "cabinet",
        "cabinet/1", "cabinet/2", "cabinet/6", "ini",     "windows",
        // The RIP engines' working folders (the plot driver starts them there).
        "vek/ROVA2", "vek/ROVA2New",
        // The file printers' folders, the one for documents a queue refused and the
        // Distiller stand-in's job options.
        "print", "print/pdf", "print/ps", "print/emf", "print/unsent", "distiller", "distiller/Settings",
    };
    for (auto& m : VekRoot_Machines()) {
      if (m.mid == 0) continue;
      f.push_back("spool/" + std::to_string(m.mid));
      f.push_back("tmp/" + std::to_string(m.mid));
    }
    return f;
  }();
  return folders;
}

namespace {

std::string MidIniContent(const VekRootMachine& m) {
  auto line = [](const char* key, int value) { return std::string(key) + "=" + std::to_string(value) + "\r\n"; };
  return "[SPL]\r\n" + line("SplMode", m.spl_mode) + line("ProgressBar", m.progress_bar) +
         line("VekPen", m.vek_pen) + "\r\n[DEF]\r\n" + line("Count", m.def_count) +
         line("HardInner", m.hard_inner);
}

// The file printers' papers: A0-A6, B0-B6 (JIS) and Letter.
constexpr const char* kPrinterMedia =
    "iso_a0_841x1189mm iso_a1_594x841mm iso_a2_420x594mm iso_a3_297x420mm iso_a4_210x297mm "
    "iso_a5_148x210mm iso_a6_105x148mm jis_b0_1030x1456mm jis_b1_728x1030mm jis_b2_515x728mm "
    "jis_b3_364x515mm jis_b4_257x364mm jis_b5_182x257mm jis_b6_128x182mm na_letter_8.5x11in";

std::string ConfContent(const std::string& computer_name) {
  std::string name = Kernel_Cp932ToUtf8(computer_name).value_or("VEK");
  // Every text here is ASCII, the same in CP932 and UTF-8.
  std::string conf =
      "# The suite's configuration (UTF-8). Lines are \"key = value\"; '#' and ';' start comments.\n"
      "\n"
      "# Drive letters of the suite's Windows paths: letter = folder (relative to the root).\n"
      "[drives]\n"
      "C = .\n"
      "Q = cabinet\n"
      "\n"
      "# This computer's net id; without it the computer has none.\n"
      "[network]\n"
      "netid = 1\n"
      "\n"
      "# net id = computer name, kind, role (net: a computer of the network, yq: the YQ system).\n"
      "# The YQ system's ids follow the network's. Kind 1 or 3: a Tolvan V2 computer.\n"
      "[computers]\n";
  conf += "1 = " + name + ", 2, net\n";
  conf +=
      "\n"
      "[system]\n"
      "vekenv = 1\n"
      "stage = 0\n"
      "\n"
      "# Pipes between computers (see the README). To let other computers reach this one's job and\n"
      "# list pipes, run vekpiped with settings like these (values cannot carry comments):\n"
      "#   this computer's name in \\\\host\\PIPE\\... names; where vekpiped listens; who may connect\n"
      "#   (without ALLOW every connection is refused); the pipes they may reach (these are the\n"
      "#   default); how many connections one address may hold at once.\n"
      "# [netpipe]\n"
      "# SELF = THISPC\n"
      "# LISTEN = 0.0.0.0:7420\n"
      "# ALLOW = 192.168.1.0/24, 10.0.0.5\n"
      "# EXPORT = \\PIPE\\VEK\\APM*, \\PIPE\\VEK\\LST*, \\PIPE\\VEK\\ALLLIST\n"
      "# PER_HOST = 16\n"
      "# The other computers' relays: name = address:port.\n"
      "# [netpipe_hosts]\n"
      "# OTHERPC = 192.168.1.20:7420\n"
      "\n"
      "# Ports of the machines attached to this computer: id = LPT <n>, COM <n> or LAN <n> <address>.\n"
      "[ports]\n"
      "101 = LAN 1 127.0.0.1\n"
      "102 = COM 1\n"
      "8651 = LAN 2 127.0.0.2\n"
      "\n"
      "# The print layer's file printers, listed before the CUPS queues (a queue of the same name is\n"
      "# hidden). type: pdf or ps; folder: where documents go; media: PWG names; margins in mm (one\n"
      "# value, or left top right bottom). VEK PDF serves machines 101 and 12001; VEK PDF MAKER writes\n"
      "# PostScript for the Distiller stand-in (machine 12003 finds it by its driver).\n"
      "[printer VEK PDF]\n"
      "type = pdf\n"
      "folder = C:\\print\\pdf\n"
      "media = " + std::string(kPrinterMedia) + "\n"
      "default-media = iso_a4_210x297mm\n"
      "margins = 5\n"
      "resolution = 600\n"
      "color = yes\n"
      "driver = vekprint\n"
      "port = FILE:\n"
      "\n"
      "[printer VEK PDF MAKER]\n"
      "type = ps\n"
      "folder = C:\\print\\ps\n"
      "media = " + std::string(kPrinterMedia) + "\n"
      "default-media = iso_a4_210x297mm\n"
      "margins = 5\n"
      "resolution = 600\n"
      "color = yes\n"
      "driver = VEK Distiller\n"
      "port = FILE:\n"
      "\n"
      "# The EMF converter printer that document conversion sets aside (PRNDRV.INI's EMF); nothing\n"
      "# prints through it.\n"
      "[printer VEK-EMF]\n"
      "type = pdf\n"
      "folder = C:\\print\\emf\n"
      "media = " + std::string(kPrinterMedia) + "\n"
      "default-media = iso_a4_210x297mm\n"
      "margins = 5\n"
      "resolution = 600\n"
      "color = yes\n"
      "driver = vekprint\n"
      "port = FILE:\n"
      "\n"
      "# Output machines: id = description.\n"
      "[machines]\n";
  for (auto& m : VekRoot_Machines())
    if (m.mid != 0) conf += std::to_string(m.mid) + " = " + m.description + "\n";
  return conf;
}

}  // namespace

std::vector<VekRootFile> VekRoot_Files(const std::string& computer_name) {
  std::vector<VekRootFile> files;
  files.push_back({"vek.conf", ConfContent(computer_name)});
  for (auto& m : VekRoot_Machines())
    files.push_back({"ini/VEK" + std::to_string(m.mid) + ".INI", MidIniContent(m)});
  files.push_back({"ini/QUZOS2.INI", ""});
  // Programs that print without naming a printer use VEK PDF.
  files.push_back({"windows/win.ini", "[windows]\r\ndevice=VEK PDF,vekprint,FILE:\r\n"});
  // Where the suite finds the PDF maker's converter (run as vekdistill).
  files.push_back({"registry.txt",
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroDist.exe]\r\n"
                   "@=\"C:\\\\distiller\\\\VEKDISTILL.EXE\"\r\n"});
  return files;
}

// QUZFONTN.TXT, VEKSUB.INI, vektgt.ctl and the Hershey acknowledgement.
#include <string>
#include <vector>

#include "data/datagen.h"
#include "drawlib/whole_file.h"

namespace {

// A font-table line: number, half-width flag, the stroke name in 18
// columns, a separator and the face.
std::string FontLine(int number, int half, const std::string& stroke, const std::string& face) {
  std::string line = std::to_string(number) + " " + std::to_string(half) + " " + stroke;
  if (!face.empty()) line += std::string(18 - stroke.size(), ' ') + " " + face;
  return line + "\r\n";
}

// The acknowledgement paragraph of the Debian copyright file: the
// "Files: hershey-fonts/*.jhf" stanza, its continuation lines unindented.
bool Acknowledgement(const std::string& copyright, std::string* out) {
  std::vector<unsigned char> bytes;
  if (!WholeFile_Read(copyright, &bytes)) return false;
  std::string text(bytes.begin(), bytes.end());
  size_t start = text.find("Files: hershey-fonts/*.jhf");
  if (start == std::string::npos) return false;
  size_t end = text.find("\n\n", start);
  std::string stanza = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  out->clear();
  size_t at = 0;
  while (at < stanza.size()) {
    size_t nl = stanza.find('\n', at);
    std::string line = stanza.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    if (!line.empty() && line[0] == ' ') line.erase(0, 1);
    if (line == ".") line.clear();
    out->append(line).append("\r\n");
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return true;
}

}  // namespace

bool DataGen_Texts(const std::string& copyright, const std::string& out_dir, std::string* error) {
  std::string fonts = FontLine(0, 0, "KANJI", "") + FontLine(1, 0, "JIS", "") + FontLine(2, 0, "KANGI", "") +
                      FontLine(10, 0, "KANJI", "") + FontLine(11, 0, "JIS", "ＭＳ 明朝") +
                      FontLine(12, 0, "KANGI", "Stroke Gothic") + FontLine(13, 1, "KANJI", "Half Width Stroke") +
                      FontLine(100, 0, "KANJI", "ＭＳ ゴシック") + FontLine(101, 0, "JIS", "ＭＳ 明朝");
  if (!WholeFile_Write(out_dir + "/fonts/QUZFONTN.TXT", fonts)) {
    *error = "cannot write QUZFONTN.TXT";
    return false;
  }
  // Written out: the two readers of these keys default differently.
  std::string veksub = "[COMMON]\r\nUSEZUMENPAINTPALETTE=1\r\nIGNOREPAINTPENGROUP=0\r\n";
  if (!WholeFile_Write(out_dir + "/vek/VEKSUB.INI", veksub)) {
    *error = "cannot write VEKSUB.INI";
    return false;
  }
  // The suite's background programs that the forced restart ends (stopall's
  // control file). Never the launcher itself, the front end, the monitors
  // or the settings tools.
  std::string targets =
      "# The suite's background programs, ended by stopall (one program name a line).\r\n"
      "vekspool\r\ndevmain\r\ndbserve\r\n"
      "# print engines and their T builds\r\n"
      "txtprn\r\ncshtprn\r\ndrvvkftf\r\nprnqdml\r\ntxtprnt\r\ndrvvkftt\r\nprnqdmlt\r\n"
      "# plot drivers and output stages\r\n"
      "drvvk\r\ndrvvkt\r\ndrvvkprn\r\ndrvvkprt\r\n"
      "# output programs\r\n"
      "lipsout3\r\ndrvgpout\r\ndrvimout\r\nrova2\r\n"
      "# converters\r\n"
      "drvqdml1\r\ndrvqdml2\r\npdfconv\r\noleconv\r\nvekdbmk\r\nprevimg\r\nimg2dib\r\nxchgcad\r\nxchgstd\r\n"
      "tuf2drw\r\n"
      "vekdistill\r\nvekpiped\r\nvekstate\r\n";
  if (!WholeFile_Write(out_dir + "/vek/vektgt.ctl", targets)) {
    *error = "cannot write vektgt.ctl";
    return false;
  }
  std::string ack;
  if (!Acknowledgement(copyright, &ack)) {
    *error = "no Hershey acknowledgement in " + copyright;
    return false;
  }
  if (!WholeFile_Write(out_dir + "/fonts/HERSHEY.TXT", ack)) {
    *error = "cannot write HERSHEY.TXT";
    return false;
  }
  return true;
}

// FTF commands: "#WORD{arg,arg,...}" inside the text lines of an FTF file,
// the command and value words with their codes, the parsed form and the
// written form. The FTF print engine prints these files; the spooler only
// reads them to find the files they refer to and rewrites those references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum FtfCommand : int32_t {
  FTF_PAPERSIZE = 101, FTF_PAPERDIR = 102, FTF_FONTSIZE = 103, FTF_FONTSPACE = 104, FTF_LINESPACE = 105,
  FTF_UNIT = 201, FTF_TITLE = 202, FTF_OVERF = 203, FTF_HEADERLEFT = 204, FTF_HEADERMIDDLE = 205,
  FTF_HEADERRIGHT = 206, FTF_FOOTERLEFT = 207, FTF_FOOTERMIDDLE = 208, FTF_FOOTERRIGHT = 209,
  FTF_DOUBLEFACED = 210, FTF_TOJI_POS = 211, FTF_TOJI = 212,
  FTF_EXST = 401, FTF_FONTCOLOR = 402, FTF_HLINE = 403, FTF_VLINE = 404, FTF_BMPF = 405, FTF_ESCF = 406,
  FTF_TOF = 407, FTF_FONT = 408, FTF_WAKU = 409, FTF_LINECOLOR = 410, FTF_MOVE = 411, FTF_BACKMOJI = 412,
};

enum FtfValue : int32_t {
  FTFV_A3 = 1101, FTFV_A4 = 1102, FTFV_B4 = 1103, FTFV_B5 = 1104, FTFV_9INCH = 1105, FTFV_10INCH = 1106,
  FTFV_11INCH = 1107, FTFV_FREE = 1108, FTFV_PORTRAIT = 1201, FTFV_LANDSCAPE = 1202,
  FTFV_LEFT = 1301, FTFV_MIDDLE = 1302, FTFV_RIGHT = 1303, FTFV_TOP = 1304, FTFV_BOTTOM = 1305,
  FTFV_OUTSIDE = 1306, FTFV_INSIDE = 1307, FTFV_MM = 1401, FTFV_INCH = 1402,
  FTFV_JISSEN = 1501, FTFV_TENSEN = 1502, FTFV_HASEN = 1503, FTFV_TEN1SEN = 1504, FTFV_TEN2SEN = 1505,
  FTFV_ON = 1601, FTFV_OFF = 1602,
};

constexpr int kFtfWordMax = 20;
constexpr int kFtfArgMax = 260;
constexpr int kFtfArgCount = 10;

// A parsed command: its code and the values its form carries.
struct FtfParam {
  int32_t code;
  // The text, path or font argument without its quotes; the word of word
  // commands (PAPERSIZE, PAPERDIR, UNIT, DOUBLEFACED, TOJI_POS).
  char text[kFtfArgMax + 1];
  // BMPF, ESCF, EXST, MOVE: the two numbers; PAPERSIZE FREE: width, height.
  double number1;
  double number2;
  // FONTSIZE, FONTSPACE, LINESPACE, TOJI.
  double number;
  // The value code of the word argument (paper, direction, unit, ON/OFF,
  // binding side) and BMPF's ON/OFF.
  int32_t value;
  // BMPF, FONTCOLOR, LINECOLOR.
  uint8_t rgb[3];
  // HLINE, VLINE.
  int16_t line_ints[3];
  // HLINE, VLINE, WAKU: width, line type 0..4, position 101..107.
  float width;
  int32_t line_type;
  int32_t position;
};

// Code of a command word (exact comparison); 0 for any other word.
int Ftf_CommandCode(const char* word);
// Code of a value word; 0 for any other word.
int Ftf_ValueCode(const char* word);
// The command word of a code, or null.
const char* Ftf_CommandWord(int code);

// Parses one command text from "#" to "}" inclusive. The code, or 0 for no
// command (word over 20 bytes, no "{", unknown word: traced). Arguments that
// do not fit the command's form are traced and the code is still returned.
int Ftf_ParseCommand(const char* command, FtfParam* out);
// Copies the values of a parsed command under the given code.
void Ftf_GetParam(const FtfParam* parsed, int code, FtfParam* out);
// The command in its written form ("#%s{...}"); TOF writes nothing. 1.
int Ftf_WriteCommand(std::string* out, const FtfParam* param);

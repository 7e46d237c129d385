// Texts of a DXF file into the suite's CP932: the file's code page (or
// UTF-8 from R2007 on), the "\U+XXXX" and "\M+nXXXX" escapes, the "%%"
// codes of TEXT and MTEXT, MTEXT formatting, and the character folds that
// let Unicode punctuation land on its CP932 form. A character CP932 lacks
// becomes "〓" and is counted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct DxfTextContext {
  bool utf8 = false;          // R2007 and later
  int code_page = 932;        // before R2007
  size_t replaced = 0;        // characters that became "〓"
};

// "ANSI_1252", "ansi_932", "DOS932" → the code page number; 0 when unknown.
int Dxf_CodePageNumber(std::string_view name);
// The text context of a file from $ACADVER and $DWGCODEPAGE (the
// override, when not empty, wins). `warning` gets a UTF-8 text when an
// unknown or absent code page was replaced by 932.
DxfTextContext Dxf_TextContext(std::string_view acadver, std::string_view dwgcodepage,
                               std::string_view override_name, std::string* warning);

// Raw file bytes to UTF-8 (bytes the code page lacks become U+FFFD, counted).
std::string Dxf_ToUtf8(DxfTextContext* ctx, std::string_view raw);
// "\U+XXXX", "\M+nXXXX" and, when `percent_codes`, "%%c %%d %%p %%% %%nnn"
// ("%%u", "%%o" dropped) in a UTF-8 text.
std::string Dxf_ExpandEscapes(DxfTextContext* ctx, std::string_view utf8, bool percent_codes);
// UTF-8 to CP932 character by character, with the folds; "〓" for the rest.
std::string Dxf_Utf8ToCp932(DxfTextContext* ctx, std::string_view utf8);
// A TEXT / ATTRIB value or a name: raw bytes to CP932.
std::string Dxf_TextToCp932(DxfTextContext* ctx, std::string_view raw, bool percent_codes);

// One line of reduced MTEXT (UTF-8) and the height its line began with.
struct DxfMtextLine {
  std::string text;
  double height = 0;
};
// Reduces MTEXT content (UTF-8, escapes still in it) to plain lines.
std::vector<DxfMtextLine> Dxf_ReduceMtext(DxfTextContext* ctx, std::string_view utf8, double height);

// The longest head of a CP932 text that fits `bytes`, cut on a character boundary.
std::string Dxf_CutCp932(std::string_view cp932, size_t bytes);
// Appends one Unicode code point as UTF-8.
void Dxf_AppendUtf8(std::string* out, unsigned cp);

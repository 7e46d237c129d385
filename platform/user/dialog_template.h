// Dialog templates: our own flat layout, a builder for C++ tables and a
// reader.
//
// A template is one block of bytes with no pointers in it: every text is a
// zero-terminated CP932 string reached by an offset from the start of the
// block, so a memcpy copy of the block (its size is in the header) is a
// valid template. All fields are little-endian and naturally aligned; the
// reader copies them out, so a block may sit at any address.
//
//   offset  size  header field
//        0     4  signature kDialogTemplateSignature ("VDLG")
//        4     4  style (DS_* and WS_*)
//        8     4  extended style
//       12     2  item count
//       14     2  point size (DS_SETFONT only) = kDialogTemplatePointSizeOffset
//       16     8  x, y, cx, cy (signed 16-bit, dialog units; pixels with
//                 DS_USEPIXELS, the items' too)
//       24     2  menu id (0: none, or the menu name below)
//       26     2  font weight (0: normal)
//       28     4  offset of the menu name (0: none)
//       32     4  offset of the font face (0: none)
//       36     4  offset of the window class name (0: "#32770")
//       40     4  offset of the title (0: empty)
//       44     4  offset of the first item record
//       48     4  total size of the block in bytes
//       52     4  resource id the block was registered under (0: none)
//   then item records of kDialogTemplateItemSize (48) bytes:
//        0     4  style          4     4  extended style
//        8     8  x, y, cx, cy   16    4  control id (signed)
//       20     2  predefined class atom (0x80 BUTTON ... 0x85 COMBOBOX; 0:
//                 the class name below)
//       22     2  text ordinal (not 0: the text is the resource id "#<n>",
//                 as a static control's icon)
//       24     4  offset of the class name   28  4  offset of the text
//       32     4  offset of the creation data 36  4  creation data size
//       40     8  reserved (0)
//   then the texts and creation data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/user_types.h"

// Dialog styles.
enum : DWORD {
  DS_ABSALIGN = 0x0001,
  DS_SYSMODAL = 0x0002,
  DS_3DLOOK = 0x0004,
  DS_FIXEDSYS = 0x0008,
  DS_NOFAILCREATE = 0x0010,
  DS_LOCALEDIT = 0x0020,
  DS_SETFONT = 0x0040,
  DS_MODALFRAME = 0x0080,
  DS_NOIDLEMSG = 0x0100,
  DS_SETFOREGROUND = 0x0200,
  DS_CONTROL = 0x0400,
  DS_CENTER = 0x0800,
  DS_CENTERMOUSE = 0x1000,
  DS_CONTEXTHELP = 0x2000,
  DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS,
  // Ours (no Windows style uses the bit): the header's and items'
  // rectangles are pixels, not dialog units, for forms laid out in pixels.
  DS_USEPIXELS = 0x8000,
};

// Predefined control classes of template items.
enum : WORD {
  kDlgAtomButton = 0x0080,
  kDlgAtomEdit = 0x0081,
  kDlgAtomStatic = 0x0082,
  kDlgAtomListBox = 0x0083,
  kDlgAtomScrollBar = 0x0084,
  kDlgAtomComboBox = 0x0085,
};

namespace user {

constexpr DWORD kDialogTemplateSignature = 0x474C4456u;  // "VDLG" little-endian
constexpr size_t kDialogTemplatePointSizeOffset = 14;
constexpr size_t kDialogTemplateHeaderSize = 56;
constexpr size_t kDialogTemplateItemSize = 48;

struct DialogTemplateHeader {
  DWORD signature;
  DWORD style;
  DWORD exStyle;
  WORD itemCount;
  WORD pointSize;
  SHORT x, y, cx, cy;
  WORD menuId;
  WORD weight;
  DWORD menuNameOffset;
  DWORD faceOffset;
  DWORD classOffset;
  DWORD titleOffset;
  DWORD itemsOffset;
  DWORD totalSize;
  DWORD resourceId;
};
static_assert(sizeof(DialogTemplateHeader) == kDialogTemplateHeaderSize);
static_assert(offsetof(DialogTemplateHeader, pointSize) == kDialogTemplatePointSizeOffset);

struct DialogTemplateItemRecord {
  DWORD style;
  DWORD exStyle;
  SHORT x, y, cx, cy;
  INT id;
  WORD classAtom;
  WORD textOrdinal;
  DWORD classOffset;
  DWORD textOffset;
  DWORD dataOffset;
  DWORD dataSize;
  DWORD reserved[2];
};
static_assert(sizeof(DialogTemplateItemRecord) == kDialogTemplateItemSize);

// The class name of a predefined atom ("BUTTON", ...), null for others.
const char* DialogAtomClassName(WORD atom);

// ---- Building (C++ tables) ----

struct DialogItemSpec {
  WORD classAtom = 0;            // kDlgAtom*, or 0 with className
  const char* className = nullptr;
  const char* text = nullptr;    // CP932; null: empty
  int id = 0;
  DWORD style = 0;               // WS_CHILD | WS_VISIBLE are added
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD exStyle = 0;
  WORD textOrdinal = 0;          // not 0: text is "#<n>" (icon of a static)
  std::vector<BYTE> data;        // creation data (lpParam of WM_CREATE)
};

// Header fields, then items; Build() gives the block.
//   auto bytes = user::DialogTemplateBuilder()
//                    .Style(WS_POPUP | WS_CAPTION | DS_MODALFRAME)
//                    .Rect(0, 0, 200, 100).Font(9, "ＭＳ Ｐゴシック").Title("設定")
//                    .AddItem(kDlgAtomButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 80, 50, 14)
//                    .Build();
class DialogTemplateBuilder {
 public:
  // Keeps DS_SETFONT once Font() was called, and DS_USEPIXELS once Pixels() was.
  DialogTemplateBuilder& Style(DWORD style);
  // Sets DS_USEPIXELS: every rectangle given is in pixels.
  DialogTemplateBuilder& Pixels();
  DialogTemplateBuilder& ExStyle(DWORD exStyle);
  DialogTemplateBuilder& Rect(short x, short y, short cx, short cy);
  // Sets DS_SETFONT.
  DialogTemplateBuilder& Font(WORD pointSize, const char* face, WORD weight = 0);
  DialogTemplateBuilder& Menu(WORD id);
  DialogTemplateBuilder& MenuName(const char* name);
  DialogTemplateBuilder& ClassName(const char* name);
  DialogTemplateBuilder& Title(const char* title);
  DialogTemplateBuilder& ResourceId(DWORD id);
  DialogTemplateBuilder& AddItem(const DialogItemSpec& item);
  DialogTemplateBuilder& AddItem(WORD atom, const char* text, int id, DWORD style, short x, short y,
                                 short cx, short cy, DWORD exStyle = 0);
  DialogTemplateBuilder& AddItem(const char* className, const char* text, int id, DWORD style,
                                 short x, short y, short cx, short cy, DWORD exStyle = 0);
  std::vector<BYTE> Build() const;

 private:
  DWORD style_ = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  DWORD exStyle_ = 0;
  short x_ = 0, y_ = 0, cx_ = 0, cy_ = 0;
  WORD pointSize_ = 0;
  WORD weight_ = 0;
  std::string face_;
  WORD menuId_ = 0;
  std::string menuName_;
  std::string className_;
  std::string title_;
  DWORD resourceId_ = 0;
  std::vector<DialogItemSpec> items_;
};

// ---- Reading ----

struct DialogItemView {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  int id = 0;
  WORD classAtom = 0;
  std::string className;  // the atom's name for predefined classes
  std::string text;       // "#<n>" for a text ordinal
  const BYTE* data = nullptr;  // into the block
  DWORD dataSize = 0;
};
struct DialogTemplateView {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  WORD pointSize = 0;  // meaningful with DS_SETFONT
  WORD weight = 0;
  std::string face;
  WORD menuId = 0;
  std::string menuName;
  std::string className;  // empty: the dialog class
  std::string title;
  DWORD resourceId = 0;
  std::vector<DialogItemView> items;
};

// Checks the whole block (signature, sizes, every offset and text inside
// it) and reads it. maxSize bounds what may be read (SIZE_MAX: trust the
// header's size). nullopt for anything malformed.
std::optional<DialogTemplateView> ParseDialogTemplate(const void* block, size_t maxSize = SIZE_MAX);
// The block's total size from its header, 0 when it is no template.
size_t DialogTemplateSize(const void* block);

// The point-size field (what the suite's DlgTpl_SetFontSize writes).
bool DialogTemplateHasFont(const void* block);       // DS_SETFONT set
WORD DialogTemplatePointSize(const void* block);     // 0 when no template
// Writes the point size when the template has DS_SETFONT; false (nothing
// written) otherwise.
bool SetDialogTemplatePointSize(void* block, WORD pointSize);
// The resource id a registered template was stamped with (0: none).
DWORD DialogTemplateResourceId(const void* block);

}  // namespace user

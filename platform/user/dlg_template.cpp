/*
 * Builds and reads a flat binary dialog template: a fixed header, then a table of fixed-size item
 * records, then zero-terminated texts and raw item data. The texts and data are referred to by
 * byte offsets from the block start. DialogTemplateBuilder collects settings and items through
 * chained setters, and Build lays out the block in one pass, writing the header last once the
 * total size is known. ParseDialogTemplate checks every offset and size against the block before
 * producing a view whose item data points into that block, so the block must outlive the view.
 */
#include <cstring>

#include "platform/user/dialog_template.h"

namespace user {

// Unknown atoms give null. That makes parsing fail, and makes Build store a class-name text
// instead.
const char* DialogAtomClassName(WORD atom) {
  switch (atom) {
    case kDlgAtomButton: return "BUTTON";
    case kDlgAtomEdit: return "EDIT";
    case kDlgAtomStatic: return "STATIC";
    case kDlgAtomListBox: return "LISTBOX";
    case kDlgAtomScrollBar: return "SCROLLBAR";
    case kDlgAtomComboBox: return "COMBOBOX";
    default: return nullptr;
  }
}

// ---- Building ----

DialogTemplateBuilder& DialogTemplateBuilder::Style(DWORD style) {
  // Replacing the style keeps any DS_SETFONT and DS_USEPIXELS already set. For example, Font(...)
  // then Style(WS_POPUP) leaves WS_POPUP|DS_SETFONT.
  style_ = style | (style_ & (DS_SETFONT | DS_USEPIXELS));
  return *this;
}
DialogTemplateBuilder& DialogTemplateBuilder::Pixels() {
  style_ |= DS_USEPIXELS;
  return *this;
}

DialogTemplateBuilder& DialogTemplateBuilder::ExStyle(DWORD exStyle) {
  exStyle_ = exStyle;
  return *this;
}
DialogTemplateBuilder& DialogTemplateBuilder::Rect(short x, short y, short cx, short cy) {
  x_ = x;
  y_ = y;
  cx_ = cx;
  cy_ = cy;
  return *this;
}
DialogTemplateBuilder& DialogTemplateBuilder::Font(WORD pointSize, const char* face, WORD weight) {
  style_ |= DS_SETFONT;
  pointSize_ = pointSize;
  face_.assign(face ? face : "");
  weight_ = weight;
  return *this;
}
DialogTemplateBuilder& DialogTemplateBuilder::Menu(WORD id) {
  // The menu id and menu name exclude each other, and the latest call wins.
  menuId_ = id;
  menuName_.clear();
  return *this;
}
DialogTemplateBuilder& DialogTemplateBuilder::MenuName(const char* name) {
  menuId_ = 0;
  menuName_.assign(name ? name : "");
  return *this;
}
DialogTemplateBuilder& DialogTemplateBuilder::ClassName(const char* name) {
  className_.assign(name ? name : "");
  return *this;
}
DialogTemplateBuilder& DialogTemplateBuilder::Title(const char* title) {
  title_.assign(title ? title : "");
  return *this;
}
DialogTemplateBuilder& DialogTemplateBuilder::ResourceId(DWORD id) {
  resourceId_ = id;
  return *this;
}
DialogTemplateBuilder& DialogTemplateBuilder::AddItem(const DialogItemSpec& item) {
  items_.push_back(item);
  return *this;
}
namespace {
// Shared by both AddItem overloads; the caller sets the class afterwards.
DialogItemSpec PlacedItem(const char* text, int id, DWORD style, short x, short y, short cx, short cy,
                          DWORD exStyle) {
  DialogItemSpec s;
  s.text = text;
  s.id = id;
  s.style = style;
  s.x = x;
  s.y = y;
  s.cx = cx;
  s.cy = cy;
  s.exStyle = exStyle;
  return s;
}
}  // namespace
DialogTemplateBuilder& DialogTemplateBuilder::AddItem(WORD atom, const char* text, int id, DWORD style,
                                                      short x, short y, short cx, short cy,
                                                      DWORD exStyle) {
  DialogItemSpec s = PlacedItem(text, id, style, x, y, cx, cy, exStyle);
  s.classAtom = atom;
  items_.push_back(std::move(s));
  return *this;
}
DialogTemplateBuilder& DialogTemplateBuilder::AddItem(const char* className, const char* text, int id,
                                                      DWORD style, short x, short y, short cx,
                                                      short cy, DWORD exStyle) {
  DialogItemSpec s = PlacedItem(text, id, style, x, y, cx, cy, exStyle);
  s.className = className;
  items_.push_back(std::move(s));
  return *this;
}

namespace {

// Appends a zero-terminated text (or nothing for an absent one) and gives
// its offset.
DWORD PutText(std::vector<BYTE>& out, const std::string& text, bool present) {
  // An absent text gets offset 0, which readers treat as empty. A present text never lands at 0,
  // because the header always comes first.
  if (!present) return 0;
  DWORD at = static_cast<DWORD>(out.size());
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  return at;
}

template <class T>
void PutAt(std::vector<BYTE>& out, size_t at, const T& value) {
  std::memcpy(out.data() + at, &value, sizeof value);
}

template <class T>
bool GetAt(const BYTE* base, size_t size, size_t at, T* value) {
  // Compares at against size first, so size - at cannot wrap.
  if (at > size || size - at < sizeof(T)) return false;
  std::memcpy(value, base + at, sizeof(T));
  return true;
}

// A text at an offset: inside the block and terminated inside it.
bool TextAt(const BYTE* base, size_t size, DWORD at, std::string* out) {
  out->clear();
  if (at == 0) return true;
  if (at >= size) return false;
  // The text must end with a zero inside the block.
  const void* end = std::memchr(base + at, 0, size - at);
  if (!end) return false;
  out->assign(reinterpret_cast<const char*>(base + at), static_cast<const BYTE*>(end) - (base + at));
  return true;
}

}  // namespace

std::vector<BYTE> DialogTemplateBuilder::Build() const {
  // The header and every item record are reserved zeroed up front, so offsets of texts appended
  // after them are known while the records are filled.
  std::vector<BYTE> out(kDialogTemplateHeaderSize + items_.size() * kDialogTemplateItemSize, 0);
  DialogTemplateHeader h{};
  h.signature = kDialogTemplateSignature;
  h.style = style_;
  h.exStyle = exStyle_;
  h.itemCount = static_cast<WORD>(items_.size());
  h.pointSize = (style_ & DS_SETFONT) ? pointSize_ : 0;
  h.x = x_;
  h.y = y_;
  h.cx = cx_;
  h.cy = cy_;
  h.menuId = menuId_;
  h.weight = weight_;
  h.itemsOffset = static_cast<DWORD>(kDialogTemplateHeaderSize);
  h.resourceId = resourceId_;
  h.menuNameOffset = PutText(out, menuName_, !menuName_.empty());
  h.faceOffset = PutText(out, face_, (style_ & DS_SETFONT) != 0);
  h.classOffset = PutText(out, className_, !className_.empty());
  // The title is always written, even when empty, so its offset is nonzero.
  h.titleOffset = PutText(out, title_, true);
  for (size_t i = 0; i < items_.size(); ++i) {
    const DialogItemSpec& s = items_[i];
    DialogTemplateItemRecord r{};
    // Every item is forced to be a visible child.
    r.style = s.style | WS_CHILD | WS_VISIBLE;
    r.exStyle = s.exStyle;
    r.x = s.x;
    r.y = s.y;
    r.cx = s.cx;
    r.cy = s.cy;
    r.id = s.id;
    r.textOrdinal = s.textOrdinal;
    // An unknown atom falls back to a class-name text, which is empty when no name was given.
    if (s.classAtom && DialogAtomClassName(s.classAtom)) {
      r.classAtom = s.classAtom;
    } else {
      r.classOffset = PutText(out, s.className ? s.className : "", true);
    }
    // An ordinal text stores no string; reading turns it into "#<n>".
    if (!s.textOrdinal) r.textOffset = PutText(out, s.text ? s.text : "", true);
    if (!s.data.empty()) {
      r.dataOffset = static_cast<DWORD>(out.size());
      r.dataSize = static_cast<DWORD>(s.data.size());
      out.insert(out.end(), s.data.begin(), s.data.end());
    }
    PutAt(out, kDialogTemplateHeaderSize + i * kDialogTemplateItemSize, r);
  }
  while (out.size() % 4) out.push_back(0);
  // Padding to a multiple of 4 happens before totalSize is taken, so the size includes it.
  h.totalSize = static_cast<DWORD>(out.size());
  PutAt(out, 0, h);
  return out;
}

// ---- Reading ----

size_t DialogTemplateSize(const void* block) {
  // Only the header is read here, so the caller must know at least a header's worth of bytes is
  // present. Returns 0 for a wrong signature or a size below the header.
  if (!block) return 0;
  DialogTemplateHeader h;
  std::memcpy(&h, block, sizeof h);
  if (h.signature != kDialogTemplateSignature || h.totalSize < kDialogTemplateHeaderSize) return 0;
  return h.totalSize;
}

std::optional<DialogTemplateView> ParseDialogTemplate(const void* block, size_t maxSize) {
  if (!block || maxSize < kDialogTemplateHeaderSize) return std::nullopt;
  const BYTE* base = static_cast<const BYTE*>(block);
  DialogTemplateHeader h;
  std::memcpy(&h, base, sizeof h);
  if (h.signature != kDialogTemplateSignature) return std::nullopt;
  size_t size = h.totalSize;
  // totalSize must fit within maxSize, so every later check is made against size.
  if (size < kDialogTemplateHeaderSize || size > maxSize) return std::nullopt;
  // Using division avoids overflow in itemCount * item size.
  if (h.itemsOffset < kDialogTemplateHeaderSize || h.itemsOffset > size ||
      (size - h.itemsOffset) / kDialogTemplateItemSize < h.itemCount)
    return std::nullopt;
  DialogTemplateView v;
  v.style = h.style;
  v.exStyle = h.exStyle;
  v.x = h.x;
  v.y = h.y;
  v.cx = h.cx;
  v.cy = h.cy;
  v.pointSize = h.pointSize;
  v.weight = h.weight;
  v.menuId = h.menuId;
  v.resourceId = h.resourceId;
  if (!TextAt(base, size, h.menuNameOffset, &v.menuName) || !TextAt(base, size, h.faceOffset, &v.face) ||
      !TextAt(base, size, h.classOffset, &v.className) || !TextAt(base, size, h.titleOffset, &v.title))
    return std::nullopt;
  v.items.reserve(h.itemCount);
  for (size_t i = 0; i < h.itemCount; ++i) {
    DialogTemplateItemRecord r;
    if (!GetAt(base, size, h.itemsOffset + i * kDialogTemplateItemSize, &r)) return std::nullopt;
    DialogItemView item;
    item.style = r.style;
    item.exStyle = r.exStyle;
    item.x = r.x;
    item.y = r.y;
    item.cx = r.cx;
    item.cy = r.cy;
    item.id = r.id;
    item.classAtom = r.classAtom;
    // An unknown atom, or an empty class text, rejects the template.
    if (r.classAtom) {
      const char* name = DialogAtomClassName(r.classAtom);
      if (!name) return std::nullopt;
      item.className.assign(name);
    } else if (!TextAt(base, size, r.classOffset, &item.className) || item.className.empty()) {
      return std::nullopt;
    }
    if (r.textOrdinal) {
      item.text.assign("#").append(std::to_string(r.textOrdinal));
    } else if (!TextAt(base, size, r.textOffset, &item.text)) {
      return std::nullopt;
    }
    if (r.dataSize) {
      // The data range must lie inside the block; item.data points into the caller's block.
      if (r.dataOffset > size || size - r.dataOffset < r.dataSize) return std::nullopt;
      item.data = base + r.dataOffset;
      item.dataSize = r.dataSize;
    }
    v.items.push_back(std::move(item));
  }
  return v;
}

bool DialogTemplateHasFont(const void* block) {
  if (!DialogTemplateSize(block)) return false;
  DWORD style;
  std::memcpy(&style, static_cast<const BYTE*>(block) + offsetof(DialogTemplateHeader, style), sizeof style);
  return (style & DS_SETFONT) != 0;
}

WORD DialogTemplatePointSize(const void* block) {
  if (!DialogTemplateSize(block)) return 0;
  WORD points;
  std::memcpy(&points, static_cast<const BYTE*>(block) + kDialogTemplatePointSizeOffset, sizeof points);
  return points;
}

// Only templates with DS_SETFONT have their point size patched; any other template returns false.
bool SetDialogTemplatePointSize(void* block, WORD pointSize) {
  if (!DialogTemplateHasFont(block)) return false;
  std::memcpy(static_cast<BYTE*>(block) + kDialogTemplatePointSizeOffset, &pointSize, sizeof pointSize);
  return true;
}

DWORD DialogTemplateResourceId(const void* block) {
  if (!DialogTemplateSize(block)) return 0;
  DWORD id;
  std::memcpy(&id, static_cast<const BYTE*>(block) + offsetof(DialogTemplateHeader, resourceId), sizeof id);
  return id;
}

}  // namespace user

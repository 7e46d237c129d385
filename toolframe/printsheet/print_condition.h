// The print sheet (VekPrintCondition): the 2048-byte print condition of one
// drawing on one output device. It is packed and little-endian and is
// written and read as it stands: in print-sheet files, inside the 3210-byte
// sheet record (at 1158) and on pipes. Every byte that has no name below is
// a `reserved_N` span (N its offset) that is carried unchanged.
//
// Two text layouts exist, told apart by the version words at 0 and 512:
// 300 (texts zero-terminated) and the older 200 (length-prefixed); see
// sheet_versions.h for the conversions.
//
// Rules for users of these structs:
// - Never take a pointer or reference to a packed scalar member (a double,
//   an i16 ...): read and write such members by value, or through the
//   accessors below. Pointers to the nested packed structs (the paper
//   description, the pen block, a pen row) are fine: their alignment is 1.
// - The two 4x4 transforms are byte spans; copy them with
//   VekPrn_GetTransform / VekPrn_SetTransform and the committed pair.
// - Texts go through VekPrn_GetText / VekPrn_SetText (fixed_text.h), which
//   never pass the field and never cut a double-byte character in two.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Paper description, 14 bytes (print sheet 540).
struct VekPaperDesc {
  int16_t feed_kind;   // +0  2 = roll paper
  int16_t paper_code;  // +2
  int16_t paper_kind;  // +4  1 custom, 2 A series, 3 B series, 19..23 fanfold 9..13 in
  union {
    struct {
      float width_mm;   // +6  custom size: paper width (x)
      float height_mm;  // +10 custom size: paper height (y)
    } custom;
    struct {
      uint16_t orientation;  // +6  1 portrait, 2 landscape
      uint16_t number;       // +8  size number 0..6
      uint8_t reserved_10[4];
    } series;
  } size;
};

constexpr int kVekPaperKindCustom = 1;
constexpr int kVekPaperKindA = 2;
constexpr int kVekPaperKindB = 3;
constexpr int kVekPaperKindFanfoldFirst = 19;  // 9 inches
constexpr int kVekPaperKindFanfoldLast = 23;   // 13 inches
constexpr int kVekFeedKindRoll = 2;

// One VEK pen row, 34 bytes (pens 1..10 at 787 + 34 (n - 1)). Signed.
struct VekPenAttrRow {
  int16_t pen_number;         // +0  pen number for devices that choose pens by number
  int16_t holder_kind;        // +2  0..20
  int16_t thickness;          // +4  thickness code
  int32_t colour;             // +6  colour code (0 any colour; low 16 bits the code)
  int16_t holder_pen;         // +10 pen (stocker) number of the holder; group 0 value
  int16_t group_thickness_1;  // +12 thickness code of this pen in group 1 (pens 11..20)
  int16_t group_thickness_2;  // +14
  int16_t group_thickness_3;  // +16
  int16_t group_thickness_4;  // +18
  int16_t group_colour_1;     // +20 colour code of this pen in group 1
  int16_t group_colour_2;     // +22
  int16_t group_colour_3;     // +24
  int16_t group_colour_4;     // +26 (the pen list also reads it as a lead hardness code)
  uint8_t reserved_28[6];     // +28
};

// Old pen table entry (4 bytes from 1128) and layer-and-pen entry (6 bytes
// from 1329).
struct VekPenTableEntry {
  int16_t pen;
  int16_t vek_pen;
};
struct VekLayerPenEntry {
  int16_t layer;    // 0 every layer
  int16_t pen;      // 0 every pen
  int16_t vek_pen;  // 0 not drawn, -1 entry ignored
};

// A single-byte / double-byte pair of text print modes. A negative mode is a
// TrueType face (the drawing then needs image preparation).
struct VekTextModePair {
  int16_t single_byte;
  int16_t double_byte;
};

// Print settings of one image of the drawing, 10 bytes (eleven slots at
// 1897: the background image and pasted images 1..10).
struct VekSheetImageSlot {
  int16_t hue_shift;    // +0 degrees
  int8_t saturation;    // +2 -100..100 percent
  int8_t brightness;    // +3 percent
  uint8_t channel_mask; // +4 1 red, 2 green, 4 blue
  float gamma;          // +5 0 = the machine's default
  uint8_t binarisation; // +9 1 error diffusion, 2 two levels, 0 none
};

// Pen block body of output class 1 (and any class other than 2):
// print sheet 787..1631.
struct VekPrnBlockPens {
  VekPenAttrRow rows[10];             // 787  pens 1..10
  uint8_t pen_table_count;            // 1127
  VekPenTableEntry pen_table[50];     // 1128
  uint8_t layer_pen_count;            // 1328
  VekLayerPenEntry layer_pens[50];    // 1329
  uint8_t reserved_1629[3];           // 1629
};

// Pen block body of output class 2 (page-oriented sheets: calculation
// sheets, text, FTF, documents): print sheet 787..1631.
struct VekPrnBlockPages {
  uint8_t reserved_787[5];
  uint8_t date_on;                  // 792
  int16_t date_form;                // 793 1 Western, 2 era
  int16_t date_vertical;            // 795 1 top, 2 bottom
  int16_t date_horizontal;          // 797 1 left, 2 centre, 3 right
  uint8_t top_title_on;             // 799
  uint8_t reserved_800[4];
  int16_t top_title_horizontal;     // 804
  char top_title[81];               // 806
  uint8_t bottom_title_on;          // 887
  uint8_t reserved_888[4];
  int16_t bottom_title_horizontal;  // 892
  char bottom_title[81];            // 894
  uint8_t reserved_975[4];
  float font_size;                  // 979 text font size
  int16_t first_page_number;        // 983 number printed on the first page
  uint8_t reserved_985[18];
  uint8_t page_number_on;           // 1003
  int16_t page_number_vertical;     // 1004 1 top, 2 bottom
  int16_t page_number_horizontal;   // 1006 1, 2, 3
  char page_prefix[11];             // 1008 text before the page number
  char page_suffix[11];             // 1019 text after the page number
  uint8_t all_pages;                // 1030 1 all pages, 0 page range
  int16_t range_first;              // 1031
  int16_t range_last;               // 1033
  uint8_t reserved_1035[18];
  uint8_t class2_flag;              // 1053 1 for sheet kinds of output class 2
  uint16_t document_sub_kind;       // 1054 sub-kind of sheet kind 12
  uint8_t reserved_1056[576];
};

// Tail of the pen block, common to all sheets: print sheet 1632..1785.
struct VekPrnBlockTail {
  // First set of text print modes, by font kind.
  VekTextModePair modes_kind0;      // 1632
  VekTextModePair modes_kind1;      // 1636
  VekTextModePair modes_kind2;      // 1640
  VekTextModePair modes_kind98_99;  // 1644 font kinds 98 and 99
  uint16_t pen_mode;                // 1648 1 automatic pens requested, 2 filled in
  // Second set; the upgrade to 300 copies the first set here when its first
  // value is 0.
  VekTextModePair modes_kind10;     // 1650
  VekTextModePair modes_kind11;     // 1654
  VekTextModePair modes_kind12;     // 1658
  VekTextModePair modes_further;    // 1662
  uint8_t pen_groups;               // 1666 1: pens 11..50 in use
  // Source kind of the sheet (also read as the multi-sheet kind): 0 other,
  // 1 .TUF, 2 .DXF, 3 .DWG, 101 .BMP, 102 .TIF, 103 .JPG, 104 .EMF/.WMF.
  // 2 and 3 carry their own ".PSH" print-condition file.
  uint16_t source_kind;             // 1667
  uint8_t reserved_1669[117];
};

// The pen block, 1024 bytes at 762. The body's layout follows the output
// class of the output code at 760 (VekPrn_OutputClass): 2 = pages, else pens.
struct VekPrnPenBlock {
  uint16_t version;            // 762 300
  char name[17];               // 764 name text
  int32_t second_machine_id;   // 781 device class; machine of output class 1
  uint16_t drawing_kind_id;    // 785
  union {
    VekPrnBlockPens pens;
    VekPrnBlockPages pages;
  } body;                      // 787
  VekPrnBlockTail tail;        // 1632
};

struct VekPrintCondition {
  uint16_t version_first;               // 0    300 or 200
  char name[25];                        // 2    drawing name; page script title
  // Committed copy of the placement (VekPrn_CommitPlacement).
  double committed_x_offset;            // 27   copy of 562
  double committed_y_offset;            // 35   copy of 570
  double committed_angle;               // 43   copy of 578
  double committed_x_scale;             // 51   copy of 586
  double committed_y_scale;             // 59   copy of 594
  int16_t committed_placement_value;    // 67   copy of 602
  uint8_t committed_transform[128];     // 69   copy of 605 (VekPrn_GetCommittedTransform)
  int16_t placement_kind;               // 197  5 after long-sheet joining
  uint8_t reserved_199[4];
  uint8_t copies;                       // 203
  uint8_t page_range_flag;              // 204  2 a page range is printed, else 1
  uint8_t reserved_205[2];
  uint8_t defaults_zero_207[4];         // 207  0 in the defaults
  uint8_t pen_select_mode;              // 211  1 ordinary, 2 one pen
  uint8_t pen_select_values[4];         // 212
  uint8_t reserved_216[1];
  uint8_t committed_mirror;             // 217  copy of 604
  uint8_t pens_printed[2];              // 218  bit set of pens 1..10 already printed
  uint8_t pen_use_bits[2];              // 220  pen-use bit set of pens 1..10
  uint8_t reserved_222[2];
  uint8_t job_start;                    // 224  1 on the first sheet of a device job
  uint8_t job_end;                      // 225  1 on the last sheet
  union {
    double job_max_x;                   // 226  largest placed x over a device job
    struct {
      uint32_t word_226;                // the defaults clear the two halves
      uint32_t word_230;                // 230
    } job_max_x_words;
  };
  int8_t drawing_flag;                  // 234  1 when the drawing's header marks it
  int16_t image_clip_kind;              // 235  -1 in the defaults
  uint8_t reserved_237[40];
  uint8_t pen_colours_from_sheet;       // 277  1: pen colours below are used
  uint8_t pen_colours[40];              // 278  red, green, blue of pen i at 278 + 4i ..
  uint8_t defaults_zero_318;            // 318
  uint8_t reserved_319[40];
  uint8_t defaults_zero_359;            // 359
  uint8_t reserved_360[4];
  uint8_t print_items;                  // 364  bit 0 vectors, 1 paint, 2 images
  uint8_t defaults_zero_365;            // 365
  uint8_t defaults_zero_366;            // 366
  uint8_t file_flags;                   // 367  kVekFileFlag*
  uint8_t defaults_zero_368;            // 368
  uint8_t background_marks[4];          // 369  1, 0, 0, 0 for a sheet made from a background image
  uint8_t reserved_373[1];
  uint8_t calc_pen_mode2;               // 374  nonzero: calculation sheets print with pen mode 2
  uint8_t group_pens_printed[8];        // 375  pen groups 1..4, 2 bytes each
  uint8_t group_pen_use_bits[8];        // 383  pen groups 1..4 (pens 11..50), 2 bytes each
  uint8_t reserved_391[8];
  uint32_t received_bytes;              // 399  bytes of the job's received files
  uint8_t double_sided;                 // 403
  uint8_t binding_side;                 // 404  1 along x at the origin side, else along y
  uint16_t binding_margin_mm;           // 405
  uint16_t resolution_divisor;          // 407  used when 1..10
  uint8_t reserved_409[5];
  uint8_t rip_vector_merge;             // 414
  uint8_t material_number;              // 415
  uint8_t line_end_cap;                 // 416
  uint8_t line_join;                    // 417
  uint8_t cutter;                       // 418
  uint8_t device_sheet_flag;            // 419  1 before a device sheet on machines 8620/8621
  uint8_t reserved_420[14];
  uint8_t no_margin;                    // 434  nonzero: place without default margins
  uint8_t rip_output;                   // 435
  uint16_t see_through_range;           // 436
  uint8_t reserved_438[1];
  uint8_t colour_mode;                  // 439
  uint8_t reserved_440[3];
  uint8_t dither_pattern;               // 443
  uint8_t dither_mode;                  // 444
  uint8_t image_sharpness;              // 445
  uint8_t reserved_446[2];
  uint8_t white_edge_width;             // 448
  uint8_t reserved_449[5];
  uint16_t book_page_count;             // 454  pages of the book (also the dispatch's stop rule)
  uint16_t book_page_index;             // 456  this page's index
  uint8_t reserved_458[2];
  uint8_t page_numbering;               // 460
  uint8_t page_number_row;              // 461  1 top
  uint8_t page_number_column;           // 462  1 left, 2 centre, 3 right
  int16_t page_number_start;            // 463
  uint8_t pens_from_drawing;            // 465
  uint8_t reserved_466[46];
  uint16_t version_second;              // 512  300 or 200
  uint8_t several_names;                // 514  1 when the name fields of the pen block are used
  char name2[21];                       // 515  drawing name again
  int32_t machine_id;                   // 536
  VekPaperDesc paper;                   // 540
  uint8_t reserved_554[6];
  int16_t sheet_sub_kind;               // 560  3 long sheet, 5 page job, 6/7 multi-sheet
  // Working placement (placement library).
  double x_offset;                      // 562  mm on the paper
  double y_offset;                      // 570
  double angle;                         // 578  radians
  double x_scale;                       // 586
  double y_scale;                       // 594
  int16_t placement_value;              // 602
  uint8_t mirror;                       // 604  back-side byte
  uint8_t transform[128];               // 605  4x4 doubles, row-major, row vectors
  float extra_length;                   // 733
  uint8_t alignment;                    // 737  1 origin corner, else centred
  uint8_t enlarge;                      // 738  2: automatic placement may enlarge
  uint8_t shrink;                       // 739  2: automatic placement may shrink
  double extent_y;                      // 740  drawing extent in y (mm)
  double extent_x;                      // 748  drawing extent in x (mm)
  uint32_t file_kb;                     // 756  drawing file size in KB, rounded up
  uint16_t output_code;                 // 760  sheet kind 1..12
  VekPrnPenBlock block;                 // 762
  uint8_t placement_state;              // 1786 1 fixed scale, 2 automatic
  uint8_t continuous;                   // 1787
  int8_t remote;                        // 1788 above 0: forwarded to another computer
  uint8_t image_prep;                   // 1789 1 copied for image processing, 2 undecided
  uint8_t reserved_1790[1];
  double margin_y;                      // 1791 mm, on both sides
  double margin_x;                      // 1799
  char info1[30];                       // 1807 information texts (source names)
  char info2[30];                       // 1837
  char info3[30];                       // 1867
  VekSheetImageSlot image_slots[11];    // 1897
  int16_t scale_selection;              // 2007 -1 actual, -2 shrink only, -3 fit, n% fixed, 0 keep
  uint8_t reserved_2009[39];
};

#pragma pack(pop)

constexpr size_t kVekPrintConditionSize = 2048;
constexpr int kVekPrintSheetVersion300 = 300;
constexpr int kVekPrintSheetVersion200 = 200;

// File flags (byte 367).
constexpr uint8_t kVekFileFlagPenProperties = 0x01;      // a ".PPP" exists (application pens)
constexpr uint8_t kVekFileFlagPrinterProperties = 0x02;  // a ".PPT" was chosen
constexpr uint8_t kVekFileFlagImageList = 0x04;          // an ".EXI" exists

// Output class of an output code: 2, 3, 4, 5, 9 and 12 are class 2, the other
// codes 1..12 class 1; a value outside 1..12 is returned as it is.
int VekPrn_OutputClass(int output_code);

// The 4x4 transforms (16 doubles, row-major), copied by value.
void VekPrn_GetTransform(const VekPrintCondition* sheet, double out[16]);
void VekPrn_SetTransform(VekPrintCondition* sheet, const double in[16]);
void VekPrn_GetCommittedTransform(const VekPrintCondition* sheet, double out[16]);
void VekPrn_SetCommittedTransform(VekPrintCondition* sheet, const double in[16]);

// Copies the working placement (562, 570, 578, 586, 594, 602, the transform
// at 605 and the back-side byte 604) into the committed copy (27, 35, 43, 51,
// 59, 67, 69 and 217). Nothing for a null sheet.
void VekPrn_CommitPlacement(VekPrintCondition* sheet);

// Pen row n (1..10) of the pens layout; null for any other n or a null sheet.
VekPenAttrRow* VekPrn_PenRow(VekPrintCondition* sheet, int n);
const VekPenAttrRow* VekPrn_PenRow(const VekPrintCondition* sheet, int n);
// Group values of a row for g = 1..4 (0 for another g; a set is ignored).
int VekPenRow_GroupThickness(const VekPenAttrRow* row, int g);
int VekPenRow_GroupColour(const VekPenAttrRow* row, int g);
void VekPenRow_SetGroupThickness(VekPenAttrRow* row, int g, int value);
void VekPenRow_SetGroupColour(VekPenAttrRow* row, int g, int value);

// Text print modes by font kind: 0, 1, 2 and 98/99 (first set), 10, 11, 12
// (second set). 1 with the pair, or 0 (outputs untouched) for another kind.
int VekPrn_TextPrintMode(const VekPrintCondition* sheet, int font_kind, int* single_byte,
                         int* double_byte);
int VekPrn_SetTextPrintMode(VekPrintCondition* sheet, int font_kind, int single_byte,
                            int double_byte);

// Paper descriptions.
void VekPaper_SetCustom(VekPaperDesc* paper, float width_mm, float height_mm);
void VekPaper_SetSeries(VekPaperDesc* paper, int series, int orientation, int number);

// The fixed texts of the record, named by their offsets.
enum VekPrnTextField : int {
  kVekPrnTextName = 2,           // 25 bytes
  kVekPrnTextName2 = 515,        // 21
  kVekPrnTextBlockName = 764,    // 17
  kVekPrnTextTopTitle = 806,     // 81 (class 2)
  kVekPrnTextBottomTitle = 894,  // 81 (class 2)
  kVekPrnTextPagePrefix = 1008,  // 11 (class 2)
  kVekPrnTextPageSuffix = 1019,  // 11 (class 2)
  kVekPrnTextInfo1 = 1807,       // 30
  kVekPrnTextInfo2 = 1837,       // 30
  kVekPrnTextInfo3 = 1867,       // 30
};
// Capacity in bytes of a text field (0 for a value not listed above).
size_t VekPrn_TextCapacity(VekPrnTextField field);
// The field's bytes inside the sheet (null for an unknown field).
char* VekPrn_TextField(VekPrintCondition* sheet, VekPrnTextField field);
const char* VekPrn_TextField(const VekPrintCondition* sheet, VekPrnTextField field);
// Bounded reads and writes (fixed_text.h): the bytes copied or stored.
size_t VekPrn_GetText(const VekPrintCondition* sheet, VekPrnTextField field, char* out,
                      size_t out_size);
size_t VekPrn_SetText(VekPrintCondition* sheet, VekPrnTextField field, const char* text);

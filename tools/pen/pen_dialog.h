// vekpen's windows: the host, dialog 12000 (the lists and rows of one
// sheet), dialog 12031 (the sheet choice), the not-set list 12400, the
// check drawing 2300 and the number input 2020.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/user/user_types.h"
#include "toolframe/printsheet/sheet_record.h"

// Messages of the tool.
constexpr UINT WM_USER_PENSUBEND = WM_USER + 13;  // 1037: a sub-dialog asks 12000 to close it
constexpr UINT WM_USER_PENCMD = WM_USER + 22;     // 1046: commands to 12000 (and 12031), below
// The monitor's reports to the dialog that takes its clicks: a message with
// two numbers, and a failure; each is shown in an error box.
constexpr UINT WM_USER_PENMONMSG = WM_USER + 11;   // 1035: wParam, lParam
constexpr UINT WM_USER_PENMONFAIL = WM_USER + 12;  // 1036
// The error box of a monitor report to `dialog`; false for any other message.
bool VekPen_MonitorMessage(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// WM_USER_PENCMD's wParam to dialog 12000.
enum VekPenCommand : int {
  kVekPenCmdSwitch = 1,     // lParam the record
  kVekPenCmdNotSet = 2,
  kVekPenCmdCheck = 3,
  kVekPenCmdCondition = 4,  // lParam a 2048-byte buffer: the print condition with the list's pen groups
  kVekPenCmdNext = 5,
};
constexpr int kVekPenConditionSize = 2048;
// lParam of WM_USER_PENSUBEND for a chosen not-set pair: template + this.
constexpr LPARAM kVekPenSubChosen = 65536;

enum : int {
  kVekPenMainTemplate = 12000,
  kVekPenSheetTemplate = 12031,
  kVekPenNotSetTemplate = 12400,
  kVekPenCheckTemplate = 2300,
  kVekPenNumberTemplate = 2020,
};

// Controls of dialog 12000.
enum : int {
  kPenIdRows = 12001,
  kPenIdLayers = 12003,
  kPenIdAddLayer = 12004,
  kPenIdPens = 12006,
  kPenIdAddPen = 12007,
  kPenIdVekPens = 12009,
  kPenIdChange = 12012,
  kPenIdAppend = 12013,
  kPenIdInsert = 12014,
  kPenIdDelete = 12015,
  kPenIdLayerEdit = 12041,
  kPenIdPenEdit = 12042,
  kPenIdVekPenEdit = 12043,
  kPenIdRowEdit = 12044,
};
// Controls of dialog 12031.
enum : int {
  kPenIdSheets = 12032,
  kPenIdGroupText = 12033,
  kPenIdDevice = 12034,
  kPenIdHardware = 12035,
  kPenIdKindName = 12036,
  kPenIdNotSet = 12037,
  kPenIdCheck = 12038,
  kPenIdNext = 12039,
};
// Controls of the sub-dialogs.
enum : int {
  kPenIdNotSetList = 12401,
  kPenIdCheckText = 2321,
  kPenIdNumberRange = 2021,
  kPenIdNumber = 2022,
};

// The host's button that starts the cabinet registration.
constexpr int kVekPenCabinetButton = 12018;

// The templates of vekpen's set not registered yet for the program (a tool
// registers its own layouts of 12000, 12031 and 12400 first).
void VekPen_RegisterTemplates();
// A layout of one of the pen-group tools: its template id and its maker.
struct VekPenLayout {
  int id;
  std::vector<BYTE> (*make)();
};
// Registers each layout the program's module does not hold yet, so that a
// tool registering its own layouts first keeps them.
void VekPen_RegisterLayouts(std::initializer_list<VekPenLayout> layouts);

INT_PTR VekPenMain_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR VekPenSheet_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR VekPenNotSet_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR VekPenCheck_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// The record 12031 shows now, and whether it is the combined one.
VekSheetRecord* VekPenSheet_Current();
bool VekPenSheet_CombinedChosen();
// The place of one of the host's records among them; -1 for another record.
int VekPenSheet_RecordIndex(const VekSheetRecord* record);

// The host and its loop: 0 after OK, 1 after Cancel or the close box.
int VekPen_RunHost();

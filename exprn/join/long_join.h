// The long-sheet joining dialog (長尺シート接合, template 22000): the two
// joining marks of the previous part read from the device's digitiser,
// clicked on the monitor or typed; the new origin and rotation shown; on
// 設定 written into the sheet record, the one change of the special
// printing tool that reaches its frame file.
#pragma once

#include "exprn/join/long_join_param.h"
#include "platform/user/user_types.h"

constexpr int kLongJoinTemplate = 22000;
constexpr int kJoinAlongVertical = 22001;    // 図郭縦軸
constexpr int kJoinAlongHorizontal = 22002;  // 図郭横軸
constexpr int kJoinDistance = 22003;
constexpr int kJoinOriginX = 22005;  // 22006 origin y, 22007 direction x, 22008 direction y
constexpr int kJoinDirectionX = 22007;
constexpr int kJoinResultX = 22009;  // 22010 y, 22011 rotation
constexpr int kJoinResultY = 22010;
constexpr int kJoinResultAngle = 22011;

// Creation parameter: the panel's LongJoinParam (null: the dialog ends at
// once). Ends by posting the panel (1 << 16) | 22000 after a confirmed
// 設定, else 22000.
INT_PTR LongJoin(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// The computation from the dialog's fields for the mask of the point fields
// that hold numbers: 1 with the results, 0 when not all four are there, a
// value is not a finite number, or the two marks coincide (after the error
// box "同一点が入力されている為、計算できません"). A computed placement is
// shown and its sheet frame drawn on the monitor.
int LongJoin_Compute(HWND dialog, unsigned mask, LongJoinParam* block, Mtx* matrix, double* x, double* y,
                     double* rotation, double scale_x, double scale_y);

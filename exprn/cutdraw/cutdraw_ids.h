// Templates and control ids of the cut dialog and of the pen dialog that
// cut and pick share.
#pragma once

constexpr int kCutDrawTemplate = 28000;
constexpr int kCutRect = 28001;     // 矩形
constexpr int kCutCircle = 28002;   // 円形
constexpr int kCutPolygon = 28003;  // 多角形
constexpr int kCutBackSkip = 28006;
constexpr int kCutConfirm = 28007;  // 確定
// IDOK ｶｯﾄ終了, IDCANCEL 閉じる

constexpr int kCutPenTemplate = 28100;
constexpr int kCutPenFirstBox = 28101;  // pens 1..10: 28101..28110
constexpr int kPickPenTemplate = 29200;
constexpr int kPickPenFirstBox = 29201;  // pens 1..10: 29201..29210
// IDOK 開始, IDCANCEL 閉じる

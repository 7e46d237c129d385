// The job pipe's receiving engine: one job from a block stream into the
// spool folder, acknowledged only when it is whole and durable.
#include "spooler/transfer/throw_receive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/images/image_type.h"
#include "drawlib/images/paste_list.h"
#include "drawlib/paste_records.h"
#include "toolframe/dbcal.h"
#include "toolframe/printsheet/fixed_text.h"
#include "maker/drawimage/drawimage.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/text.h"
#include "spooler/drawing_head.h"
#include "spooler/ftf/ftf_file.h"
#include "spooler/reservations/queue_internal.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/transfer/throw_cabinet.h"
#include "spooler/transfer/throw_block.h"
#include "spooler/transfer/throw_receive_steps.h"
#include "spooler/transfer/throw_remote_internal.h"
#include "spooler/k3s/k3s_sheet.h"
#include "platform/kernel/path_split.h"
#include "toolframe/dos_files.h"
#include "toolframe/printsheet/print_sheet_file.h"

namespace {

constexpr int kMaxImageNumber = 256;    // the image table's entries 0..256
constexpr int kMaxCalcCompanion = 27;   // paper, table and 26 listed files
constexpr int kMaxFtfCompanion = 255;   // per id
constexpr int64_t kMaxFileSize = 0x7FFFFFFF;

// Record offsets the reception changes.
constexpr int kRecImageCount = 1392;
constexpr int kRecDrawAttrFlag = 1517;
constexpr int kRecQuality = 1605;
constexpr int kRecDrawKindId = 1943;
constexpr int kHeadDrawKindText = 54;  // 16 bytes
constexpr int kRecMultiMode = 1718;
constexpr int kRecCalcBlock = 1920;

struct ImageEntry {
  int id = 0;
  std::string path;
};

uint8_t* Bytes(VekSheetRecord* record) { return reinterpret_cast<uint8_t*>(record); }

// A text field that ends in a zero on a character boundary within size.
bool TerminatedText(const uint8_t* field, size_t size) {
  size_t i = 0;
  while (i < size) {
    if (field[i] == 0) return true;
    if (Kernel_IsLeadByte(field[i])) {
      if (i + 1 >= size || field[i + 1] == 0) return false;
      i += 2;
    } else {
      ++i;
    }
  }
  return false;
}

std::string Extension(const char* path) {
  const char* dot = nullptr;
  for (const char* p = path; *p; p += Kernel_CharLen(p) ? Kernel_CharLen(p) : 1) {
    if (*p == '\\') dot = nullptr;
    if (*p == '.') dot = p;
  }
  return dot ? dot : "";
}

bool SameTextNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The control-5 cabinet copy: a mapped path inside the cabinet folder of
// kind 1 or 6 that names a regular file; nothing else may be copied in.
bool CabinetSource(const char* path) {
  if (std::strstr(path, "..")) return false;
  for (int kind : {1, 6}) {
    char folder[MAX_PATH];
    if (!VekIni_GetTolvanCabinetDir(kind, folder)) continue;
    size_t length = std::strlen(folder);
    if (length == 0 || std::strlen(path) <= length + 1 || path[length] != '\\') continue;
    bool inside = true;
    for (size_t i = 0; i < length && inside; ++i)
      inside = std::toupper(static_cast<unsigned char>(path[i])) == std::toupper(static_cast<unsigned char>(folder[i]));
    if (!inside) continue;
    DWORD attributes = GetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  }
  return false;
}


class Receiver {
 public:
  Receiver(VekThrowStream& stream, const VekThrowReception& rx, bool in_process)
      : stream_(stream), rx_(rx), in_process_(in_process), run_(VekThrow_RunBuffer<kVekThrowReceiving>()) {}
  ~Receiver() { CloseBaseFile(); }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  VekThrowResult Run(std::unique_ptr<VekSheetJob>* out) {
    VekThrowHeader header;
    if (stream_.Read(&header, sizeof header) != sizeof header) return VekThrowResult::kClosed;
    if (std::memcmp(header.tag, "HEADINF", 8) != 0) {
      if (header.control == kVekThrowStop && in_process_) return VekThrowResult::kStop;
      Report("受信ﾍｯﾀﾞｰﾌｫｰﾏｯﾄﾐｽ");
      return VekThrowResult::kDropped;
    }
    if (header.control == kVekThrowStop) {
      if (in_process_) return VekThrowResult::kStop;
      DbgPrt_Printf("ThrowControl stop block from a client dropped\n");
      return VekThrowResult::kDropped;
    }
    if (header.control == kVekThrowAbort) return VekThrowResult::kDropped;
    control_ = header.control;
    int sheets = header.sheet_count;
    if (sheets == 0) return VekThrowResult::kDropped;
    job_ = std::make_unique<VekSheetJob>();
    for (int s = 1; s <= sheets; ++s) {
      if (s > 1 && stream_.Read(&header, sizeof header) != sizeof header) return Drop("ﾏﾙﾁ受信ﾐｽ");
      if (s > 1 && (std::memcmp(header.tag, "HEADINF", 8) != 0 || header.control == kVekThrowStop ||
                    header.control == kVekThrowAbort))
        return Drop(header.control == kVekThrowAbort ? "" : "ﾏﾙﾁ受信ﾐｽ");
      if (!ReceiveSheet(header, s, s == sheets)) return Drop("");
    }
    return Finish(out);
  }

 private:
  void Report(const std::string& text) {
    DbgPrt_Printf("VekPipe %s\n", text.c_str());
    if (rx_.report) rx_.report(text);
  }

  // Everything the job stored goes; the sender keeps the job.
  VekThrowResult Drop(const std::string& text) {
    if (!text.empty()) Report(text);
    CloseBaseFile();
    for (auto it = stored_.rbegin(); it != stored_.rend(); ++it) DeleteFile(it->c_str());
    stored_.clear();
    if (job_ && job_->counted) VekQueue_ReleaseJob();
    job_.reset();
    return VekThrowResult::kDropped;
  }

  bool Reply() {
    int32_t zero = 0;
    if (stream_.Write(&zero, sizeof zero)) return true;
    DbgPrt_Printf("ThrowFileReciveEnd  !Write=%ld\n", 0L);
    return false;
  }

  // Reads the file's data blocks in runs, writing its bytes to out (null:
  // discarded). False when the stream broke or a write failed.
  bool ReceiveData(FILE* out, int64_t size) {
    int64_t blocks = VekThrow_BlockCount(size), remaining = size;
    while (blocks > 0) {
      int64_t run = blocks < kVekThrowRunBlocks ? blocks : kVekThrowRunBlocks;
      size_t bytes = static_cast<size_t>(run) * kVekThrowBlockSize;
      size_t got = stream_.Read(run_, bytes);
      if (got != bytes) {
        DbgPrt_Printf("ThrowFileRecive !Read=%ld total=%ld\n", static_cast<long>(got),
                      static_cast<long>(size - remaining));
        return false;
      }
      size_t keep = remaining < static_cast<int64_t>(bytes) ? static_cast<size_t>(remaining) : bytes;
      if (out && std::fwrite(run_, 1, keep, out) != keep) return false;
      remaining -= static_cast<int64_t>(keep);
      blocks -= run;
    }
    return true;
  }

  // Opens a file of this job's own for writing (listed for a drop first).
  // The empty drawing file that claimed the sheet's name is written as it
  // is, through the handle that made it while that is kept: truncating it,
  // though empty, would make the file system write it out at its close as
  // if it had replaced the file's old bytes. Every other name is new
  // (creating never truncates) or replaced whole, so it is not looked for
  // first.
  FILE* OpenStored(const std::string& target) {
    stored_.push_back(target);
    if (target == base_ && base_file_) {
      FILE* made = base_file_;
      base_file_ = nullptr;
      return Unbuffered(made);
    }
    FILE* out = target == base_ ? crt_fopen(target.c_str(), "r+b") : nullptr;
    struct stat st {};
    if (out && (::fstat(fileno(out), &st) != 0 || st.st_size != 0)) {
      std::fclose(out);
      out = nullptr;
    }
    if (!out) out = crt_fopen(target.c_str(), "wb");
    if (!out) DbgPrt_Printf("ThrowFileRecive !fopen[%s]\n", target.c_str());
    return out ? Unbuffered(out) : nullptr;
  }

  // The data comes in runs of up to 64 KB and a print sheet in one write:
  // a stdio buffer would only split them into more system calls.
  static FILE* Unbuffered(FILE* out) {
    std::setvbuf(out, nullptr, _IONBF, 0);
    return out;
  }

  // Closes a stored file, its bytes on the disk when flushes are on.
  bool CloseStored(FILE* out, bool ok) {
    if (ok && std::fflush(out) != 0) ok = false;
    if (ok && rx_.flush && ::fsync(fileno(out)) != 0) ok = false;
    if (std::fclose(out) != 0) ok = false;
    return ok;
  }

  // Stores the file's data under target, flushed.
  bool Store(const std::string& target, int64_t size) {
    FILE* out = OpenStored(target);
    return out && CloseStored(out, ReceiveData(out, size));
  }

  // The sheet's print sheet as its record holds it. The file is new and the
  // job's own (nobody reads it before the job is acknowledged), so it is
  // written once, in place, when the record is final.
  bool WritePrintSheet(const std::string& target, const VekPrintCondition& sheet) {
    FILE* out = OpenStored(target);
    return out && CloseStored(out, std::fwrite(&sheet, 1, sizeof sheet, out) == sizeof sheet);
  }

  // The print sheet's first data block straight into the record; blocks
  // past the print sheet's bytes are read and dropped, as the sheet is read
  // from the head of a file.
  bool ReceivePrintSheet(VekPrintCondition* sheet, int64_t size) {
    static_assert(sizeof(VekPrintCondition) == kVekThrowBlockSize);
    if (stream_.Read(run_, kVekThrowBlockSize) != kVekThrowBlockSize) {
      DbgPrt_Printf("ThrowFileRecive !Read print sheet\n");
      return false;
    }
    std::memcpy(sheet, run_, sizeof *sheet);
    return ReceiveData(nullptr, size - static_cast<int64_t>(kVekThrowBlockSize));
  }

  bool CopyCabinet(const char* source, const std::string& target) {
    stored_.push_back(target);
    if (!CabinetSource(source)) {
      Report(std::string("ThrowControl cabinet path refused [") + source + "]");
      return false;
    }
    if (!CopyFile(source, target.c_str(), FALSE)) {
      DbgPrt_Printf("ThrowControl  ! FileCopy(%s, %s)\n", source, target.c_str());
      return false;
    }
    return !rx_.flush || ThrowRx_SettleFile(target, true) >= 0;
  }

  std::string WithExt(const char* ext) const { return Path_WithExt(base_, ext); }
  std::string Numbered(const char* prefix, int number) const {
    char ext[16];
    std::snprintf(ext, sizeof ext, "%s%X", prefix, static_cast<unsigned>(number));
    return WithExt(ext);
  }

  bool ReceiveSheet(const VekThrowHeader& header, int sheet, bool last) {
    if (!TerminatedText(header.record_head, 81) || !TerminatedText(header.record_head + 81, 35)) {
      Report("受信ﾍｯﾀﾞｰﾌｫｰﾏｯﾄﾐｽ");
      return false;
    }
    VekSheetRecord* record = job_->AddSheet();
    std::memcpy(record, header.record_head, sizeof header.record_head);
    record->device = rx_.own_device;
    kind_ = header.sheet_kind;
    base_.clear();
    ps_.clear();
    images_.clear();
    image_next_ = -1;
    calc_n_ = 0;
    ftf_names_ = 0;
    ftf_count_[0] = ftf_count_[1] = ftf_count_[2] = 0;
    pasted_ftf_ = 0;

    for (int i = 0; i < header.file_count; ++i) {
      VekThrowFileHeader file;
      size_t got = stream_.Read(&file, sizeof file);
      if (got != sizeof file) {
        Report("ThrowControl !Read2=" + std::to_string(got));
        return false;
      }
      if (std::memcmp(file.tag, "FILEINF", 8) != 0) {
        if (std::memcmp(file.tag, "FILEOUT", 8) == 0) {
          Report("投入中断");
        } else {
          char text[160];
          std::snprintf(text, sizeof text, "受信ﾌｧｲﾙﾌｫｰﾏｯﾄﾐｽ Write=%ld Cnt=%d i=%d FileID=%d [%.7s]",
                        static_cast<long>(got), header.file_count, i, file.file_id, file.tag);
          Report(text);
        }
        return false;
      }
      if (file.size < 0 || !TerminatedText(reinterpret_cast<const uint8_t*>(file.path), sizeof file.path)) {
        Report("受信ﾌｧｲﾙﾌｫｰﾏｯﾄﾐｽ");
        return false;
      }
      if (!ReceiveFile(file, record, sheet)) return false;
    }
    if (base_.empty()) {  // a sheet must bring its print sheet
      Report("受信ﾌｧｲﾙﾌｫｰﾏｯﾄﾐｽ");
      return false;
    }
    if (kind_ == kVekSheetCalc) K3s_TitleIntoSheet(base_.c_str(), Bytes(record) + kRecCalcBlock);
    NormaliseQuality(record);
    if (!ImageBookkeeping()) return false;
    // The print sheets are written when the records are final (Finish).
    return last || Reply();
  }

  bool ReceiveFile(const VekThrowFileHeader& file, VekSheetRecord* record, int sheet) {
    int id = file.file_id;
    int64_t size = file.size;
    job_->byte_total += static_cast<uint64_t>(size);
    bool image = id == kThrowBackground || id == kThrowBackgroundConvert || id == kThrowPasted ||
                 id == kThrowPastedConvert;
    if (!image) image_next_ = -1;
    if (id == kThrowPrintSheet) {
      // A print sheet shorter than its 2048 bytes would leave the rest of
      // the record's print sheet (placement, pens, paper) as zeros and print
      // by them: the job is refused, as a short print-sheet file is
      // everywhere else. Bytes past the 2048 are not the sheet's.
      if (!base_.empty() || size < static_cast<int64_t>(sizeof(VekPrintCondition))) {
        Report("受信ﾌｧｲﾙﾌｫｰﾏｯﾄﾐｽ");
        return false;
      }
    } else if (base_.empty()) {  // the first file of a sheet names its base
      Report("受信ﾌｧｲﾙﾌｫｰﾏｯﾄﾐｽ");
      return false;
    }

    std::string target;
    switch (id) {
      case kThrowPrintSheet: {
        char drawing[MAX_PATH], ps[MAX_PATH];
        CloseBaseFile();
        base_file_ = Queue_NewSheetFile(drawing, ps);
        if (!base_file_) return false;
        base_ = drawing;
        ps_ = ps;
        stored_.push_back(base_);
        target = ps_;
        break;
      }
      case kThrowDrawing:
      case kThrowCalcRecord:
      case kThrowText:
      case kThrowFtf:
      case kThrowDocument:
        target = base_;
        break;
      case kThrowCalcCompanion:
        if (calc_n_ > kMaxCalcCompanion) {
          Report("ThrowControl calculation companions over 27");
          return false;
        }
        target = SameTextNoCase(Extension(file.path), ".CSM") ? WithExt(".CSM") : WithExt(("." + std::to_string(calc_n_)).c_str());
        break;
      case kThrowBackground:
      case kThrowBackgroundConvert:
      case kThrowPasted:
      case kThrowPastedConvert: {
        image_opens_run_ = image_next_ < 0;
        int number = image_next_ < 0 ? (kind_ == kVekSheetDrawing && id == kThrowPasted ? 1 : 0) : image_next_;
        if (number > kMaxImageNumber) {
          Report("ThrowControl images over 256");
          return false;
        }
        image_next_ = number + 1;
        image_number_ = number;
        target = id == kThrowBackgroundConvert || id == kThrowPastedConvert ? WithExt(".BMW") : Numbered(".B", number);
        break;
      }
      case kThrowPenProps: target = WithExt(".PPP"); break;
      case kThrowFtfOverlay:
      case kThrowFtfEscape: {
        int& count = ftf_count_[id - kThrowFtfOverlay];
        if (count > kMaxFtfCompanion) {
          Report("ThrowControl FTF companions over 255");
          return false;
        }
        int command = file.command_index > 0 ? file.command_index - 1 : count;
        ++count;
        char name[MAX_PATH];
        if (!FtfBaseChange(base_.c_str(), id, command, ftf_names_, name) && name[0])
          DbgPrt_Printf("ThrowControl FtfBaseChange(%s,%d,%d)\n", base_.c_str(), id, command);
        ++ftf_names_;
        if (!name[0]) return false;
        target = name;
        break;
      }
      case kThrowPrinterProps: target = WithExt(".PPT"); break;
      case kThrowPasteList: target = WithExt(".EXI"); break;
      case kThrowPshPen: target = WithExt(".PSH"); break;
      case kThrowJobOptions: target = WithExt(".joboptions"); break;
      default:
        // Ids 8, 9, 18 and unknown ones have no name. A sender that sends
        // them is not one of the suite's: its job is refused in words rather
        // than handed over without a file it meant to send.
        DbgPrt_Printf("ThrowControl sFileID? %d\n", id);
        Report("ThrowControl sFileID?");
        return false;
    }
    if (target.empty()) return false;

    const bool cabinet = control_ == kVekThrowFromSpooler && OnCabinetDrive(file.path);
    // The drawing's handle serves only the file that comes right after the
    // print sheet and stores into it: any other file may replace the
    // drawing by its name (a background image made a drawing).
    if (id != kThrowPrintSheet && (cabinet || target != base_)) CloseBaseFile();
    if (id == kThrowPrintSheet && !cabinet) {
      stored_.push_back(target);
      return ReceivePrintSheet(&record->print, size) && AfterPrintSheet(record, sheet);
    }
    if (!(cabinet ? CopyCabinet(file.path, target) : Store(target, size))) return false;
    return AfterFile(id, target, record, sheet, file);
  }

  // The record takes the received print sheet's drawing path and its
  // continuous-output and origin rules.
  bool AfterPrintSheet(VekSheetRecord* record, int sheet) {
    uint8_t* bytes = Bytes(record);
    VekSheet_SetDrawingPath(record, base_.c_str());
    int16_t mode = 0;
    std::memcpy(&mode, bytes + kRecMultiMode, 2);
    if (sheet >= 2 && control_ != 10 && control_ != 11 && (mode == 5 || mode == 6)) bytes[kRecContinuous] = 0;
    if (control_ == 10 || control_ == 11) {
      int sum = VekIni_SovGetNetCount(3) + VekIni_SovGetNetCount(4);
      bytes[kRecOrigin] = bytes[kRecOrigin] == 255 ? static_cast<uint8_t>(sum)
                                                   : static_cast<uint8_t>(bytes[kRecOrigin] + sum);
      if (kind_ == kVekSheetCalc) ThrowRx_CalcPenMode(rx_.machine_id, record);
    }
    return true;
  }

  bool AfterFile(int id, const std::string& target, VekSheetRecord* record, int sheet, const VekThrowFileHeader& file) {
    uint8_t* bytes = Bytes(record);
    switch (id) {
      case kThrowPrintSheet:
        return VekPrn_QueryPrintingSheet(target.c_str(), &record->print) && AfterPrintSheet(record, sheet);
      case kThrowDrawing:
        if (bytes[kRecDrawAttrFlag] == 1) {
          uint8_t head[kDrawingHeadSize];
          if (VekDb_Head_DirectReadCount(target.c_str(), head) == kDrawingHeadSize) {
            std::memcpy(head + 1887, bytes + kRecDrawAttrFlag + 1, 3);
            VekDb_Head_DirectWrite(target.c_str(), head);
          }
          bytes[kRecDrawAttrFlag] = 0;
        }
        if (control_ == 10 || control_ == 11) TakeDrawingKind(record, target);
        return true;
      case kThrowCalcCompanion: {
        int n = calc_n_++;
        if (!K3sFileNameChange(n, base_.c_str(), target.c_str())) {
          DbgPrt_Printf("ThrowControl K3sFileNameChange(%d,%s)\n", n, base_.c_str());
          return false;
        }
        return true;
      }
      case kThrowBackground:
      case kThrowPasted:
      case kThrowBackgroundConvert:
      case kThrowPastedConvert: {
        bool convert = id == kThrowBackgroundConvert || id == kThrowPastedConvert;
        int entry = convert ? 0 : image_number_;
        if (convert || kind_ == kVekSheetDrawing) {
          if (images_.empty()) images_.resize(kMaxImageNumber + 1);
          images_[entry] = {id, target};
          // A pasted image opening the run is number 1 (0 is the
          // background's) yet counts 1: the drawing holds one image.
          int count = kind_ == kVekSheetDrawing && id == kThrowPasted && image_opens_run_ ? 1 : image_number_ + 1;
          bytes[kRecImageCount] = static_cast<uint8_t>(count > 127 ? 127 : count);
        }
        // The maker's programs may send a background image alone: it is made
        // a drawing. A drawing the sheet brought stays as it came.
        if (id == kThrowBackground && (control_ == 10 || control_ == 11) && BaseIsEmpty())
          ThrowRx_BackgroundDrawing(rx_.machine_id, target, base_, record);
        if (kind_ == kVekSheetFtf && id == kThrowPasted) {
          int command = file.command_index > 0 ? file.command_index - 1 : pasted_ftf_++;
          char name[MAX_PATH];
          if (!FtfBaseChange(base_.c_str(), kThrowPasted, command, image_number_, name))
            DbgPrt_Printf("ThrowControl FtfBaseChange(%s,11,%d)\n", base_.c_str(), command);
        }
        return true;
      }
      case kThrowJobOptions:
        if (rx_.machine_id == 12003) {
          std::string ppt = WithExt(".PPT");
          FILE* f = crt_fopen(ppt.c_str(), "rb+");
          if (f) {
            char name[260] = {};
            std::memcpy(name, target.c_str(), target.size() < 259 ? target.size() : 259);
            bool ok = std::fseek(f, 260, SEEK_SET) == 0 && std::fwrite(name, 1, sizeof name, f) == sizeof name;
            if (std::fclose(f) != 0 || !ok) return false;
          }
        }
        return true;
      default:
        return true;
    }
  }

  // Programs that submit directly may leave the drawing-kind id (record
  // 1943) unset: it comes from the kind text of the drawing's header.
  static void TakeDrawingKind(VekSheetRecord* record, const std::string& drawing) {
    int16_t id = 0;
    std::memcpy(&id, Bytes(record) + kRecDrawKindId, sizeof id);
    if (id > 0) return;
    uint8_t head[kDrawingHeadSize];
    if (VekDb_Head_DirectReadCount(drawing.c_str(), head) != kDrawingHeadSize) return;
    char kind[17] = {};
    std::memcpy(kind, head + kHeadDrawKindText, 16);
    int32_t found = 0;
    VekIMG_ZFile_GetDrawID(kind, &found, 0);
    id = static_cast<int16_t>(found);
    std::memcpy(Bytes(record) + kRecDrawKindId, &id, sizeof id);
  }

  // Quality of the model 8551 machines: 1..3 stay, 4 becomes 3, else 2.
  void NormaliseQuality(VekSheetRecord* record) {
    if (rx_.own_device.common.model_code != 8551) return;
    uint8_t& quality = Bytes(record)[kRecQuality];
    if (quality == 4) quality = 3;
    else if (quality < 1 || quality > 3) quality = 2;
    // The RIP engine's version-2 mode: [SPL] LOMVARV2 of machine 0's ini,
    // where the spooler's menu switch stores it.
    if ((rx_.machine_id == 8651 || rx_.machine_id == 8653) && VekIni_ReadMid_Spl_LomVarV2() != 0) quality = 4;
  }

  // Background path and pasted-image count in the stored drawing's header.
  bool ImageBookkeeping() {
    if (images_.empty()) return true;
    uint8_t head[kDrawingHeadSize];
    bool have_head = kind_ == kVekSheetDrawing && VekDb_Head_DirectReadCount(base_.c_str(), head) == kDrawingHeadSize;
    const ImageEntry& background = images_[0];
    std::string background_path;
    if (background.id == kThrowBackground || background.id == kThrowPasted) {
      background_path = background.path;
    } else if (background.id == kThrowBackgroundConvert || background.id == kThrowPastedConvert) {
      std::string bmp = Numbered(".B", 0);
      stored_.push_back(bmp);
      if (Img_ConvertToBmp(background.path.c_str(), bmp.c_str())) {
        DeleteFile(background.path.c_str());
        background_path = bmp;
      } else {
        DbgPrt_Printf("ThrowControl TIF !BMPnameChange[%s]\n", background.path.c_str());
      }
    }
    if (!have_head) {
      images_.clear();
      return true;
    }
    if (!background_path.empty()) {
      char* field = reinterpret_cast<char*>(head + kHeadBackgroundPath);
      std::memset(field, 0, kHeadBackgroundPathSize);
      std::memcpy(field, background_path.c_str(),
                  background_path.size() < kHeadBackgroundPathSize - 1 ? background_path.size() : kHeadBackgroundPathSize - 1);
    }
    // The background goes into the header before the manager opens the
    // drawing; the count after it closed it, so neither write undoes the
    // other.
    if (!VekDb_Head_DirectWrite(base_.c_str(), head)) return false;
    int count = RenamePastedImages();
    images_.clear();
    if (count < 0) return true;  // the drawing could not be opened: its count stays
    if (VekDb_Head_DirectReadCount(base_.c_str(), head) != kDrawingHeadSize) return false;
    int16_t stored = static_cast<int16_t>(count);
    std::memcpy(head + kHeadPasteCount, &stored, sizeof stored);
    return VekDb_Head_DirectWrite(base_.c_str(), head) != 0;
  }

  // The drawing's pasted-image records 1.. point to the stored images, each
  // written back through the drawing-database manager when its file is
  // there. The number written; -1 when the drawing cannot be opened.
  int RenamePastedImages() {
    if (images_[1].id != kThrowBackground && images_[1].id != kThrowPasted) return 0;
    DBCB dbcb{};
    if (DB_OPEN(&dbcb, base_.c_str()) != 0) {
      DbgPrt_Printf("BmpNameChangeAll !DB_OPEN[%s]\n", base_.c_str());
      return -1;
    }
    int count = 0;
    for (int n = 1; n <= kMaxImageNumber; ++n) {
      const ImageEntry& e = images_[n];
      if (e.id != kThrowBackground && e.id != kThrowPasted) break;
      PasteRecord record{};
      int32_t position = VekDb_ReadPasteRecord(&dbcb, n, &record);
      if (position < 0) {
        DbgPrt_Printf("ThrowFile_BmpNameChangeAll lPid=%ld\n", static_cast<long>(position));
        continue;
      }
      // Cleared first: the sender's longer path must not stay behind the
      // new one in the drawing.
      std::memset(record.path, 0, sizeof record.path);
      FixedText_Put(record.path, sizeof record.path, e.path.c_str());
      if (GetFileAttributes(e.path.c_str()) != INVALID_FILE_ATTRIBUTES &&
          VekDb_PasteRec_Replace(&dbcb, position, &record) == 0)
        ++count;
    }
    DB_CLOSE(&dbcb);
    return count;
  }

  // The new drawing's handle while nothing was written through it.
  void CloseBaseFile() {
    if (base_file_) std::fclose(base_file_);
    base_file_ = nullptr;
  }

  bool BaseIsEmpty() const { return ThrowRx_SettleFile(base_, false) == 0; }

  VekThrowResult Finish(std::unique_ptr<VekSheetJob>* out) {
    CloseBaseFile();
    std::string made;
    const bool settled = ThrowRx_PrinterProperties(job_.get(), rx_.flush, &made);
    if (!made.empty()) stored_.push_back(made);
    if (!settled) return Drop("");
    VekSheetRecord* first = job_->First();
    VekSheet_SetReceivedBytes(first, VekSheetJob_StoredTotal(job_->byte_total));
    for (size_t i = 0; i < job_->Count(); ++i) {
      const VekSheetRecord* record = job_->Sheet(i);
      char ps[MAX_PATH];
      if (VekDos_ChangeExt(record->drawing_path, ".PS", ps, sizeof ps) != 0 || !WritePrintSheet(ps, record->print))
        return Drop("");
    }
    if (!VekQueue_ReserveJob()) {
      char text[512];
      VekQueue_FullMessage(first, text, sizeof text);
      if (rx_.message) rx_.message(text);
      return Drop("");
    }
    job_->counted = true;
    if (!rx_.write_job_file || !rx_.write_job_file(job_.get())) return Drop("ThrowControl !SaveFile");
    // Made the job's right before the reply, without waiting for the disk:
    // a kill between the two keeps a job its sender was not told of only in
    // that instant, and none after the reply can lose it.
    if (rx_.commit_job_file && !rx_.commit_job_file(job_.get())) return Drop("ThrowControl !SaveFile");
    stored_.clear();  // the job's files belong to its save file now
    if (!Reply()) {
      // The sender never heard that the job arrived and keeps it as unsent
      // (a spooler ending closes the pipe here): kept on this side too, it
      // would print again once the sender sends it again.
      VekQueue_Discard(job_.release());
      return VekThrowResult::kDropped;
    }
    if (rx_.settle_job_file) rx_.settle_job_file(job_.get());
    *out = std::move(job_);
    return VekThrowResult::kJob;
  }

  // Decided as the sender decides it: a drive letter alone would take every
  // file of a one-drive computer for a cabinet file that brings no data.
  // The folders are asked for once a job.
  bool OnCabinetDrive(const char* path) {
    if (!cabinets_) {
      cabinets_.emplace();
      VekThrow_CabinetFolders(&*cabinets_);
    }
    return VekThrow_CabinetKindIn(*cabinets_, path) != 0;
  }

  VekThrowStream& stream_;
  const VekThrowReception& rx_;
  std::optional<VekThrowCabinets> cabinets_;
  bool in_process_;
  char* const run_;  // the thread's (one job at a time there)
  std::unique_ptr<VekSheetJob> job_;
  std::vector<std::string> stored_;
  int control_ = 0;
  int kind_ = 0;
  std::string base_, ps_;
  FILE* base_file_ = nullptr;  // the sheet's new drawing, made by claiming its name
  std::vector<ImageEntry> images_;
  int image_next_ = -1;
  int image_number_ = 0;
  bool image_opens_run_ = false;
  int calc_n_ = 0;
  int ftf_names_ = 0;
  int ftf_count_[3] = {};
  int pasted_ftf_ = 0;
};

}  // namespace

VekThrowResult VekThrow_ReceiveJob(VekThrowStream& stream, const VekThrowReception& reception, bool in_process,
                                   std::unique_ptr<VekSheetJob>* job) {
  if (!job) return VekThrowResult::kDropped;
  Receiver receiver(stream, reception, in_process);
  return receiver.Run(job);
}

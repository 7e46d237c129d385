// ThrowRemote: the free-space checks, the target, then every sheet with its
// files on one pipe connection; the sources go only after the final reply.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/images/image_type.h"
#include "maker/devinfo/devinfo.h"
#include "maker/drivefree/drive_rest.h"
#include "maker/ports/sov_net.h"
#include "maker/settings/settings.h"
#include "platform/kernel/files.h"
#include "platform/user/msgbox.h"
#include "spooler/transfer/estimates.h"
#include "spooler/transfer/throw_remote_internal.h"
#include "spooler/k3s/k3s_sheet.h"
#include "spooler/machine/machine.h"
#include "tools/k3s/k3s_files.h"
#include "tools/machines/machine_ids.h"
#include "toolframe/dos_files.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "toolframe/printsheet/sheet_links.h"

namespace {

// Megabytes that must stay free on the target's drive: at or below this, both free-space checks in
// ThrowRemote refuse the job.
constexpr long kMinFreeMegabytes = 10;

// One string and one long are formatted into 640 bytes (snprintf truncates anything longer) and
// shown through the operator's message program.
void Message(const char* format, const char* text, long value) {
  char out[640];
  std::snprintf(out, sizeof out, format, text, value);
  ThrowRemote_Message(out);
}

// Machines printing through a printer driver take the machine's default
// printer property file when the sheet has none.
void EnsurePrinterProps(VekSheetRecord* record, long machine_id) {
  char data[sizeof record->drawing_path + 1] = {}, ppt[MAX_PATH], cabinet[MAX_PATH];
  VekSheet_DrawingPath(record, data, sizeof data);
  // A drawing path with no ".PPT" name leaves the flags untouched.
  if (VekDos_ChangeExt(data, ".PPT", ppt, sizeof ppt) != 0) return;
  if (!ThrowRemote_Exists(ppt) && VekIni_GetTolvanCabinetDir(2, cabinet)) {
    char source[2 * MAX_PATH];
    // The default is named by machine and number, e.g. machine 5 gives "<cabinet>\Pr5.000". It is
    // copied only when it exists and the sheet has no file of its own.
    std::snprintf(source, sizeof source, "%s\\%s%ld.%.3d", cabinet, "Pr", machine_id, 0);
    if (ThrowRemote_Exists(source)) CopyFile(source, ppt, FALSE);
  }
  // Bit 0x02 of the file-flags byte mirrors whether the ".PPT" exists after the copy attempt; each
  // call sets or clears it.
  uint8_t& flags = ThrowRemote_Bytes(record)[kRecFileFlags];
  if (ThrowRemote_Exists(ppt)) flags |= 0x02;
  else flags &= static_cast<uint8_t>(~0x02);
}

// 0 when the operator declined to go on.
int FreeSpaceWarning(HWND owner, VekSheetRecord* first, int network_index) {
  long machine_id = VekSheet_MachineId(first);
  long free_mb = VekThrow_DriveFree(network_index);
  double images = 0, rip = 0;
  // Each sheet's printer property file is settled here, before any size is counted. Image bytes
  // count for every sheet; raster bytes count only on a RIP machine.
  for (VekSheetRecord* r = first; r; r = VekSheet_Next(r)) {
    if (DevInf_VekMachine_IdCheck_PrintDriverUse(static_cast<int>(machine_id))) EnsurePrinterProps(r, machine_id);
    char data[sizeof r->drawing_path + 1] = {};
    VekSheet_DrawingPath(r, data, sizeof data);
    images += VekDb_ImageBytes(data);
    if (VekDev_IsRipMachine(static_cast<int>(machine_id))) rip += VekPrn_RasterBytes(data, &r->print);
  }
  // Bytes to megabytes: 300 MB of images with no raster gives 300.
  double predicted = (images + rip) / 1048576.0;
  // When the free megabytes are at least the prediction, the job goes on without asking.
  if (static_cast<double>(free_mb) >= predicted) return 1;
  const char* text = rip > 0
      ? "投入先ドライブの空き容量が足りなくなる可能性があります。\n投入先の空き容量は %lu ﾒｶﾞﾊﾞｲﾄです。\n予測投入サイズは %lu ﾒｶﾞﾊﾞｲﾄです。\nRIPｴﾝｼﾞﾝは圧縮機能を備えており、予測よりも大幅に少ないﾃﾞｨｽｸ容量で動作しますが、万が一出力結果が完全で無い場合はﾃﾞｨｽｸ容量不足である可能性があります。\n処理を続行しますか？"
      : "投入先ドライブの空き容量が足りなくなる可能性があります。\n投入先の空き容量は %lu ﾒｶﾞﾊﾞｲﾄです。\n予測投入サイズは %lu ﾒｶﾞﾊﾞｲﾄです。\nここまま処理を続けると、完全な出力結果を期待できない可能性があります。\n処理を続行しますか？";
  char out[1024];
  // A negative free count is shown as 0, and the prediction is rounded to whole megabytes.
  std::snprintf(out, sizeof out, text, static_cast<unsigned long>(free_mb < 0 ? 0 : free_mb),
                static_cast<unsigned long>(std::llround(predicted)));
  // Only a No answer stops the job; any other answer goes on.
  return MessageBoxA(owner, out, "印刷警告", MB_YESNO | MB_ICONEXCLAMATION | MB_SYSTEMMODAL) == IDNO ? 0 : 1;
}

// The header carries the record's leading bytes and 16-bit counts. The job byte count is clamped,
// so 3 GB goes as 2147483647.
VekThrowHeader HeaderOf(VekSheetRecord* record, int destination, int control, int files, int sheets, int64_t bytes) {
  VekThrowHeader header{};
  std::memcpy(header.tag, "HEADINF", 8);
  header.destination = static_cast<int16_t>(destination);
  header.control = static_cast<int16_t>(control);
  header.sheet_kind = static_cast<int16_t>(VekSheet_Kind(record));
  std::memcpy(header.record_head, record, sizeof header.record_head);
  header.file_count = static_cast<uint16_t>(files);
  header.sheet_count = static_cast<uint16_t>(sheets);
  header.job_bytes = static_cast<int32_t>(bytes > 0x7FFFFFFF ? 0x7FFFFFFF : bytes);
  return header;
}

// Makes a file of the plan that is made for the transfer: 1, or 0.
int MakeFile(ThrowPlannedFile* file, VekSheetRecord* record, long machine_id) {
  // A file needing nothing made keeps its path and gives 1; the print sheet is always made.
  if (file->id != kThrowPrintSheet && file->make == kThrowMakeNone) return 1;
  char temp[MAX_PATH];
  if (!VekTmp_UniqueFileName(machine_id, ".WF", temp)) return 0;
  // The temporary name is stored before making, so SendSheet records and removes it even when
  // making fails.
  file->path = temp;
  // The print sheet is mapped to -1, so it is made as a print sheet whatever its make value holds.
  switch (file->id == kThrowPrintSheet ? -1 : file->make) {
    case -1:
      return VekPrn_MakePrintSheet(temp, &record->print);
    case kThrowMakeBmp:
      return Img_ConvertToBmp(file->convert_from.c_str(), temp);
    case kThrowMakeCopy:
      return CopyFile(file->convert_from.c_str(), temp, FALSE) ? 1 : 0;
    case kThrowMakeLongK3s: {
      std::vector<uint8_t> short_record(kK3sShortSize), long_record(3072);
      // The short record is read, converted and written in its long form; failure at any of these
      // steps gives 0.
      return ReadK3sShortRec(file->convert_from.c_str(), short_record.data()) &&
             K3sShortToLong(1, file->convert_from.c_str(), short_record.data(), long_record.data()) &&
             K3s_WriteFile(temp, long_record.data(), static_cast<int>(long_record.size()));
    }
    // An unknown make gives 0, and the sheet then sends FILEOUT.
    default:
      return 0;
  }
}

// Collects names while the job is sent. The destructor removes temporaries on every exit; sources
// are removed only through DeleteSources.
struct Transfer {
  HWND owner;
  std::vector<std::string> temporaries;
  std::vector<std::string> sources;      // deleted after the final reply
  std::vector<std::string> ftf_sources;  // and these last

  ~Transfer() {
    for (const std::string& path : temporaries) DeleteFile(path.c_str());
  }

  // The sheet's header, files and reply. 0 ends the job.
  int SendSheet(VekThrowSession* session, VekSheetRecord* record, int network_index, int destination, int sheets,
                int64_t job_bytes, const char* psh_path) {
    long machine_id = VekSheet_MachineId(record);
    uint8_t* bytes = ThrowRemote_Bytes(record);
    // Copies: 1 for machine 12003, otherwise the machine's default count.
    bytes[kRecCopies] = static_cast<uint8_t>(machine_id == 12003 ? 1 : VekIni_ReadMid_Def_Count(static_cast<int>(machine_id)));
    if (VekPrn_OutputClass(VekSheet_Kind(record)) == 2) bytes[kRecClass2] = 1;
    ThrowSheetPlan plan = ThrowRemote_Plan(record, network_index, psh_path);
    for (const std::string& note : plan.notes) ThrowRemote_Message(note.c_str());
    // A plan error or unreadable images send an abort header with no files, and SendSheet returns
    // 0; that header's send result is not checked.
    if (!plan.error.empty() || plan.unreadable) {
      if (!plan.error.empty()) ThrowRemote_Message(plan.error.c_str());
      VekThrowHeader abort = HeaderOf(record, destination, kVekThrowAbort, 0, sheets, job_bytes);
      VekThrow_SendHeader(session, &abort);
      return 0;
    }
    VekThrowHeader header = HeaderOf(record, destination, kVekThrowFromSpooler, static_cast<int>(plan.files.size()),
                                     sheets, job_bytes);
    if (!VekThrow_SendHeader(session, &header)) return 0;
    for (ThrowPlannedFile& file : plan.files) {
      VekThrowFileHeader block{};
      std::memcpy(block.tag, "FILEINF", 8);
      int made = MakeFile(&file, record, machine_id);
      // The temporary is recorded before the made result is tested, so a half-made file is removed
      // too.
      if (file.temporary) temporaries.push_back(file.path);
      if (!made) {
        // The receiver drops the job at this block; nothing of it stays.
        DbgPrt_Printf("ThrowRemote !make[%s]\n", file.convert_from.empty() ? "print sheet" : file.convert_from.c_str());
        std::memcpy(block.tag, "FILEOUT", 8);
        VekThrow_SendFile(session, &block);
        return 0;
      }
      std::snprintf(block.path, sizeof block.path, "%s", file.path.c_str());
      block.file_id = static_cast<int16_t>(file.id);
      block.command_index = file.command_index;
      block.delete_after = file.delete_flag;
      if (!VekThrow_SendFile(session, &block)) return 0;
      // A source is listed for deletion only after its file was sent.
      if (file.delete_after) (file.is_ftf ? ftf_sources : sources).push_back(file.path);
    }
    // The sheet ends with its reply; VekThrow_ReadReply gives 1 whenever 4 bytes arrive, whatever
    // their value.
    return VekThrow_ReadReply(session);
  }

  void DeleteSources() {
    for (const std::string& path : sources) DeleteFile(path.c_str());
    for (const std::string& path : ftf_sources) DeleteFile(path.c_str());
  }
};

}  // namespace

long VekThrow_DriveFree(int network_index) {
  long total = 0, free_mb = 0, third = 0;
  // Of the three values filled in, only the free megabytes are used.
  VekApCal_DriveRest_Rep(-1, network_index, 24, &total, &free_mb, &third);
  return free_mb;
}

int ThrowRemote(HWND owner, char* prefix_out, VekSheetRecord* first, const char* psh_path) {
  if (prefix_out) prefix_out[0] = 0;
  if (!first) return 0;
  // The index byte is read as signed, so 0xFF gives -1.
  int index = static_cast<int8_t>(ThrowRemote_Bytes(first)[kRecNetIndex]);
  // Runs first, so printer property files are settled even when the job is later refused.
  if (!FreeSpaceWarning(owner, first, index)) return 0;

  std::string prefix;
  int destination = 1;
  // Origin bytes are cleared, and set to this computer's id only for a networked index.
  for (VekSheetRecord* r = first; r; r = VekSheet_Next(r)) ThrowRemote_Bytes(r)[kRecOrigin] = 0;
  if (index != 0) {
    int kind = VekIni_QuerySovNetComputerKind(index);
    if ((kind == 1 || kind == 3 || kind == 5 || kind == 6) && VekThrow_Has64MB(first)) {
      ThrowRemote_Message("印刷データに64Mﾊﾞｲﾄ拡張が含まれています。\nこのデータはTolvan-V2 または YQｼｽﾃﾑへの投入はできません。\n\nKORﾍﾞｰｽで8Mまたは16Mに変更すると印刷できるようになります。");
      return 0;
    }
    // An index past the network count goes to the YQ copy, after the access check.
    if (index > VekIni_SovGetNetCount(3))
      return SovNet_NetWark_Access_OKandMSG(0x55, 1, 0) ? ThrowPrintData2YQ(owner, first) : 0;
    if (VekThrow_IsV2Target(index)) {
      for (VekSheetRecord* r = first; r; r = VekSheet_Next(r)) {
        if (VekSheet_Kind(r) == kVekSheetDocument) {
          ThrowRemote_Message("このｼｰﾄはTolvan_V2に投入できません");
          return 0;
        }
      }
    }
    USHORT own = 0;
    VekIni_SovGetNetID(&own);
    for (VekSheetRecord* r = first; r; r = VekSheet_Next(r)) ThrowRemote_Bytes(r)[kRecOrigin] = static_cast<uint8_t>(own);
    // The own index means this computer: index 0 in every record, no prefix, destination 1.
    if (index == own) {
      index = 0;
      for (VekSheetRecord* r = first; r; r = VekSheet_Next(r)) ThrowRemote_Bytes(r)[kRecNetIndex] = 0;
    } else if (index == -1 && SovNet_NetWark_QueryHandShake(1) != 0) {
      return 0;
    } else {
      // Any other index sends to "\\NAME" as destination 2.
      char name[MAX_PATH] = "";
      VekIni_SovGetNetName(index, name);
      prefix = std::string("\\\\") + name;
      destination = 2;
    }
  }
  // prefix_out must hold MAX_PATH bytes.
  if (prefix_out) std::snprintf(prefix_out, MAX_PATH, "%s", prefix.c_str());

  long free_mb = VekThrow_DriveFree(index);
  if (free_mb <= kMinFreeMegabytes) {
    Message("投入先ﾄﾞﾗｲﾌﾞ残容量不足(10MByte以下)の為,投入できません[%s]=%ldMByte", prefix.c_str(), free_mb);
    return 0;
  }
  int64_t job_bytes = VekThrow_JobSize(owner, first);
  // The job's megabytes are truncated: 25 MB free with a 15.9 MB job gives 25 - 15 = 10, which is
  // refused.
  if (free_mb - (job_bytes >> 20) <= kMinFreeMegabytes) {
    Message("投入先ﾄﾞﾗｲﾌﾞ残容量が不足(10MByte以下)する為,投入できません[%s]=%ldMByte", prefix.c_str(), free_mb);
    return 0;
  }

  VekThrowSession session;
  session.owner = owner;
  if (!VekThrow_Open(&session, prefix.c_str(), VekSheet_MachineId(first))) return 0;
  int sheets = 0;
  for (VekSheetRecord* r = first; r; r = VekSheet_Next(r)) ++sheets;
  Transfer transfer{owner, {}, {}, {}};
  int ok = 1;
  // The loop stops at the first sheet that returns 0.
  for (VekSheetRecord* r = first; r && ok; r = VekSheet_Next(r))
    ok = transfer.SendSheet(&session, r, index, destination, sheets, job_bytes, psh_path);
  // The pipe is closed before any sources are deleted.
  VekThrow_Close(&session);
  // Only an acknowledged job loses its sources.
  if (ok) transfer.DeleteSources();
  else if (!prefix.empty()) SovNet_HandShake_OutMsg(0);
  return ok;
}

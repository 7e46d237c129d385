// Message boxes, answered by the responder, by VEK_MSGBOX, by the operator
// when the windows are presented (box_window.cpp), or by the default button. Each box leaves a trace line and a
// line on standard error, so what it said is never lost.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/kernel/trace_pipe.h"
#include "platform/user/box_internal.h"
#include "platform/user/msgbox.h"
#include "platform/user/present.h"

namespace {

using user::boxes::kTraceMax;

std::atomic<MsgBoxResponder> gResponder{nullptr};
std::atomic<bool> gWarned{false};

struct Buttons {
  const char* name;
  std::vector<int> answers;
};

// The buttons of a box type; an empty list for an unknown one.
Buttons buttonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return {"OK", {IDOK}};
    case MB_OKCANCEL: return {"OKCANCEL", {IDOK, IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {"ABORTRETRYIGNORE", {IDABORT, IDRETRY, IDIGNORE}};
    case MB_YESNOCANCEL: return {"YESNOCANCEL", {IDYES, IDNO, IDCANCEL}};
    case MB_YESNO: return {"YESNO", {IDYES, IDNO}};
    case MB_RETRYCANCEL: return {"RETRYCANCEL", {IDRETRY, IDCANCEL}};
    case MB_CANCELTRYCONTINUE: return {"CANCELTRYCONTINUE", {IDCANCEL, IDTRYAGAIN, IDCONTINUE}};
    default: return {"?", {}};
  }
}

const char* answerName(int answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "CANCEL";
    case IDABORT: return "ABORT";
    case IDRETRY: return "RETRY";
    case IDIGNORE: return "IGNORE";
    case IDYES: return "YES";
    case IDNO: return "NO";
    case IDTRYAGAIN: return "TRYAGAIN";
    case IDCONTINUE: return "CONTINUE";
    default: return "NONE";
  }
}

std::string flagsText(UINT type) {
  std::string out;
  auto add = [&out](const char* name) {
    if (!out.empty()) out.push_back('|');
    out.append(name);
  };
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: add("ICONERROR"); break;
    case MB_ICONQUESTION: add("ICONQUESTION"); break;
    case MB_ICONEXCLAMATION: add("ICONWARNING"); break;
    case MB_ICONASTERISK: add("ICONINFORMATION"); break;
    default: break;
  }
  switch (type & MB_DEFMASK) {
    case MB_DEFBUTTON2: add("DEFBUTTON2"); break;
    case MB_DEFBUTTON3: add("DEFBUTTON3"); break;
    case MB_DEFBUTTON4: add("DEFBUTTON4"); break;
    default: break;
  }
  if ((type & MB_MODEMASK) == MB_SYSTEMMODAL) add("SYSTEMMODAL");
  if ((type & MB_MODEMASK) == MB_TASKMODAL) add("TASKMODAL");
  if (type & MB_HELP) add("HELP");
  if (type & MB_SETFOREGROUND) add("SETFOREGROUND");
  if (type & MB_TOPMOST) add("TOPMOST");
  if (type & MB_RIGHT) add("RIGHT");
  if (out.empty()) out.push_back('0');
  return out;
}

// VEK_MSGBOX=default: the box takes its default button, shown to nobody.
constexpr int kDefaultButton = -1;

// What VEK_MSGBOX asks for: an answer, kDefaultButton, or 0 when it asks
// nothing (unset or unknown: the operator answers on a display).
int environmentAnswer() {
  const char* value = std::getenv("VEK_MSGBOX");
  if (!value || !*value) return 0;
  const std::string wanted = Kernel_ToUpper(value);
  if (wanted == "OK") return IDOK;
  if (wanted == "CANCEL") return IDCANCEL;
  if (wanted == "YES") return IDYES;
  if (wanted == "NO") return IDNO;
  if (wanted == "DEFAULT") return kDefaultButton;
  if (!gWarned.exchange(true)) {
    std::string warning("vek: VEK_MSGBOX=\"");
    warning.append(Kernel_Cp932ToUtf8(value).value_or("?"));
    warning.append("\" is none of ok, cancel, yes, no, default; boxes take their default button\n");
    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, warning.data(), warning.size());
  }
  return 0;
}

int counterpart(int answer) {
  switch (answer) {
    case IDOK: return IDYES;
    case IDYES: return IDOK;
    case IDCANCEL: return IDNO;
    case IDNO: return IDCANCEL;
    default: return 0;
  }
}

bool has(const std::vector<int>& answers, int answer) {
  for (int a : answers)
    if (a == answer) return true;
  return false;
}

// The button a wanted answer picks on this box.
int pick(const std::vector<int>& answers, int wanted, int fallback) {
  if (wanted && has(answers, wanted)) return wanted;
  if (wanted && has(answers, counterpart(wanted))) return counterpart(wanted);
  return fallback;
}

// A CP932 text in one line: line ends and other control characters become
// visible escapes (a trail byte is never taken for one).
std::string oneLine(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (Kernel_IsLeadByte(c) && i + 1 < text.size()) {
      out.push_back(text[i]);
      out.push_back(text[++i]);
    } else if (c == '\n') {
      out.append("\\n");
    } else if (c == '\r') {
      out.append("\\r");
    } else if (c == '\t') {
      out.append("\\t");
    } else if (c < 0x20 || c == 0x7F) {
      out.push_back('?');
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// UTF-8 of a CP932 text; a character without a counterpart becomes "?".
std::string toUtf8(const std::string& cp932) {
  if (auto whole = Kernel_Cp932ToUtf8(cp932)) return *whole;
  std::string out;
  for (size_t i = 0; i < cp932.size();) {
    const size_t step = Kernel_IsLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
    auto one = Kernel_Cp932ToUtf8(std::string_view(cp932).substr(i, step));
    out.append(one ? *one : std::string("?"));
    i += step;
  }
  return out;
}

void report(const std::string& caption, const std::string& text, const Buttons& buttons, UINT type, int answer) {
  std::string line("MessageBox caption=\"");
  line.append(oneLine(caption));
  line.append("\" text=\"");
  line.append(oneLine(text));
  line.append("\" buttons=");
  line.append(buttons.name);
  line.append(" flags=");
  line.append(flagsText(type));
  line.append(" answer=");
  line.append(answerName(answer));
  // The trace keeps the end of the line (flags and answer) whole: the text
  // gives way when the line is too long.
  std::string trace = line;
  if (trace.size() > kTraceMax - 1) {
    const size_t tailAt = trace.rfind("\" buttons=");
    const std::string tail = trace.substr(tailAt);
    const size_t room = tail.size() < kTraceMax - 1 ? kTraceMax - 1 - tail.size() : 0;
    trace = trace.substr(0, user::boxes::CutOnCharacter(trace.substr(0, tailAt), room)) + tail;
    trace.resize(user::boxes::CutOnCharacter(trace, kTraceMax - 1));
  }
  trace.push_back('\n');
  Kernel_TraceSend(trace.data(), trace.size());
  std::string err = toUtf8(line);
  err.push_back('\n');
  // One write, so lines of boxes from several threads never mix.
  [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, err.data(), err.size());
}

}  // namespace

void Ui_SetMsgBoxResponder(MsgBoxResponder responder) { gResponder.store(responder); }

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const std::string body = text ? text : "";
  const std::string title = caption ? caption : "エラー";
  const Buttons buttons = buttonsOf(type);
  if (buttons.answers.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    report(title, body, buttons, type, 0);
    return 0;
  }
  size_t defaultIndex = (type & MB_DEFMASK) >> 8;
  if (defaultIndex >= buttons.answers.size()) defaultIndex = 0;
  const int fallback = buttons.answers[defaultIndex];
  int wanted = 0;
  if (MsgBoxResponder responder = gResponder.load()) wanted = responder(owner, body.c_str(), title.c_str(), type);
  if (!wanted) wanted = environmentAnswer();
  // Shown to the operator when the windows are on a display and nothing
  // chose the answer: a script that sets VEK_MSGBOX never waits for a click.
  if (!wanted && Ui_Presenting()) wanted = user::boxes::ShowBox(owner, body, title, type, buttons.answers, fallback);
  const int answer = wanted == kDefaultButton ? fallback : pick(buttons.answers, wanted, fallback);
  report(title, body, buttons, type, answer);
  return answer;
}

int MessageBoxExA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD) {
  return MessageBoxA(owner, text, caption, type);
}

/*
 * Parses the two converter command lines into DxfConvertOptions: the xchgcad form, with three
 * fixed arguments and then slash switches, and the vekdxf form, with dash options and free file
 * operands. Both refuse a repeated switch. On any fault they put a UTF-8 reason into *error,
 * quoting arguments through Dxf_ArgText, and return false; out may already be partly filled by
 * then. Standard papers go through one number, 1..12, that Dxf_StandardPaper shares, looked up
 * with VekPrn_StdPaperLookup. A free paper size sets orient to 3 only when no orientation was
 * given before it, and an orientation given after it overrides it.
 */
#include "outside/xchgcad/dxf_args.h"

#include <cctype>
#include <cstdlib>
#include <set>

#include "outside/xchgcad/dxf_cli.h"
#include "outside/xchgcad/dxf_doc.h"
#include "toolframe/placement/paper_sizes.h"

namespace {

// Standard paper n (1..12: A0..A5, B0..B5), portrait.
bool PaperNumber(int n, double* w, double* h) {
  // Numbers outside 1..12 are never looked up.
  if (n < 1 || n > 12) return false;
  // Series 2 for the A sizes, 3 for the B sizes, and an index 0..5 within the series: n=5 (A4)
  // gives series 2, number 4; n=7 (B0) gives series 3, number 0.
  const int series = n <= 6 ? 2 : 3, number = (n - 1) % 6;
  // Succeeds only when the lookup returns exactly 1.
  return VekPrn_StdPaperLookup(series, 1, number, w, h) == 1;
}

bool Scale(const std::string& text, double* s) {
  double v = 0;
  // The accepted range is (0.00001, 1e6]. On failure *s is left as it was.
  if (!Dxf_ParseNumber(text, &v) || !(v > 0.00001) || v > 1e6) return false;
  *s = v;
  return true;
}

}  // namespace

bool Dxf_StandardPaper(const std::string& name, double* w, double* h) {
  std::string u = Dxf_Upper(name);
  // After upper-casing, exactly two characters are accepted: A or B, then a digit from 0 to 5.
  if (u.size() != 2 || (u[0] != 'A' && u[0] != 'B') || u[1] < '0' || u[1] > '5') return false;
  // "b3" becomes "B3", then 7 + 3 = 10, which is series 3, number 3.
  return PaperNumber((u[0] == 'A' ? 1 : 7) + (u[1] - '0'), w, h);
}

bool Dxf_ParseCadArgs(const std::vector<std::string>& a, DxfCadArgs* out, std::string* error) {
  // Each argument after the program name in brackets: {"xchgcad", "/DXF", "a b"} gives "[/DXF] [a
  // b]".
  auto listing = [&]() {
    std::string s;
    for (size_t i = 1; i < a.size(); ++i) s += (i > 1 ? " " : "") + ("[" + Dxf_ArgText(a[i]) + "]");
    return s;
  };
  // The program name, the /DXF or /DWG switch, the CAD file and the drawing make four entries at
  // least.
  if (a.size() < 4) {
    *error = "expected /DXF or /DWG, the CAD file and the drawing; got " + listing();
    return false;
  }
  if (Dxf_SameName(a[1], "/DWG")) out->dwg_switch = true;
  else if (!Dxf_SameName(a[1], "/DXF")) {
    *error = "the first argument must be /DXF or /DWG, not \"" + Dxf_ArgText(a[1]) + "\"";
    return false;
  }
  out->cad = a[2];
  out->drawing = a[3];
  // Keyed by the upper-cased letter, so /P and /p count as the same switch given twice.
  std::set<char> seen;
  DxfConvertOptions& o = out->options;
  for (size_t i = 4; i < a.size(); ++i) {
    const std::string& s = a[i];
    // A lone "/" or any text without a slash fails here, which is where an unquoted path split at
    // a blank ends up.
    if (s.size() < 2 || s[0] != '/') {
      *error = "\"" + Dxf_ArgText(s) + "\" after the drawing path is no switch (a path with a blank must be quoted); got " + listing();
      return false;
    }
    const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
    if (!seen.insert(k).second) {
      *error = "switch /" + std::string(1, k) + " given twice; got " + listing();
      return false;
    }
    // The value is whatever follows the letter: "/S2.5" gives "2.5", and "/L" gives "".
    const std::string v = s.substr(2);
    bool ok = true;
    switch (k) {
      case 'P': {
        // With a comma the height comes first: "/P297,210" gives h=297 and w=210.
        size_t comma = v.find(',');
        if (comma != std::string::npos) {
          double h = 0, w = 0;
          ok = Dxf_ParseNumber(v.substr(0, comma), &h) && Dxf_ParseNumber(v.substr(comma + 1), &w) && h > 0 && w > 0 &&
               h < 1e6 && w < 1e6;
          // Stored before ok is looked at; a false ok ends the parse just below.
          o.has_paper = ok, o.paper_w = w, o.paper_h = h;
          if (o.orient == 0) o.orient = 3;  // a free paper lies as it is given
        } else {
          // Without a comma, exactly two digits: "/P04" is n=4, so A4; "/P00" is accepted and sets
          // no paper; "/P13" fails in PaperNumber.
          ok = v.size() == 2 && std::isdigit(static_cast<unsigned char>(v[0])) && std::isdigit(static_cast<unsigned char>(v[1]));
          int n = ok ? std::atoi(v.c_str()) : -1;
          if (ok && n > 0) ok = o.has_paper = PaperNumber(n, &o.paper_w, &o.paper_h);
          else if (ok && n != 0) ok = false;
        }
        break;
      }
      case 'D':
        // /D0 is accepted but leaves orient as it is; /D1 and /D2 set 1 and 2.
        ok = v == "0" || v == "1" || v == "2";
        if (ok && v != "0") o.orient = v[0] - '0';
        break;
      // has_scale follows ok, and the scale keeps its old value when Scale fails.
      case 'S': ok = Scale(v, &o.scale), o.has_scale = ok; break;
      // Only "1" turns survey on; any value other than "0" or "1" is refused.
      case 'Z': ok = v == "0" || v == "1"; o.survey = v == "1"; break;
      // /L takes no value and sets nothing here.
      case 'L': ok = v.empty(); break;
      default: ok = false; break;
    }
    if (!ok) {
      *error = "unknown or malformed switch \"" + Dxf_ArgText(s) + "\"; got " + listing();
      return false;
    }
  }
  return true;
}

bool Dxf_ParseToolArgs(const std::vector<std::string>& a, DxfToolArgs* out, std::string* error) {
  DxfConvertOptions& o = out->options;
  std::vector<std::string> files;
  // Holds the whole option text, so "-f -f" is refused as a repeat.
  std::set<std::string> seen;
  for (size_t i = 1; i < a.size(); ++i) {
    const std::string& s = a[i];
    // A lone "-" or anything not starting with '-' is a file operand, kept in the order it is
    // given.
    if (s.size() < 2 || s[0] != '-') {
      files.push_back(s);
      continue;
    }
    if (!seen.insert(s).second) {
      *error = "option " + s + " given twice";
      return false;
    }
    // Takes the next argument whatever it looks like, even one that starts with '-', and moves i
    // past it.
    auto value = [&](std::string* v) {
      if (i + 1 >= a.size()) {
        *error = "option " + s + " needs a value";
        return false;
      }
      *v = a[++i];
      return true;
    };
    std::string v;
    if (s == "-f") out->replace = true;
    else if (s == "--info") out->info = true;
    else if (s == "--quiet") out->progress = KernelProgressMode::kOff;
    else if (s == "--progress") out->progress = KernelProgressMode::kAlways;
    else if (s == "--survey") o.survey = true;
    else if (s == "--all-layers") o.all_layers = true;
    else if (s == "--paper") {
      if (!value(&v)) return false;
      // Either x or X separates the two numbers, width first, the reverse of /P: "210x297" gives
      // w=210 and h=297.
      size_t x = v.find_first_of("xX");
      if (x != std::string::npos) {
        double w = 0, h = 0;
        if (!Dxf_ParseNumber(v.substr(0, x), &w) || !Dxf_ParseNumber(v.substr(x + 1), &h) || !(w > 0) || !(h > 0)) {
          *error = "--paper takes A0..A5, B0..B5 or WxH, not \"" + Dxf_ArgText(v) + "\"";
          return false;
        }
        o.has_paper = true, o.paper_w = w, o.paper_h = h;
        if (o.orient == 0) o.orient = 3;
      } else if (Dxf_StandardPaper(v, &o.paper_w, &o.paper_h)) {
        o.has_paper = true;
      } else {
        *error = "--paper takes A0..A5, B0..B5 or WxH, not \"" + Dxf_ArgText(v) + "\"";
        return false;
      }
    } else if (s == "--orient") {
      if (!value(&v)) return false;
      if (v == "portrait") o.orient = 1;
      else if (v == "landscape") o.orient = 2;
      else {
        *error = "--orient takes portrait or landscape, not \"" + Dxf_ArgText(v) + "\"";
        return false;
      }
    } else if (s == "--scale") {
      if (!value(&v)) return false;
      if (!Scale(v, &o.scale)) {
        *error = "--scale takes a number above 0.00001 and at most 1000000, not \"" + Dxf_ArgText(v) + "\"";
        return false;
      }
      o.has_scale = true;
    } else if (s == "--layout") {
      if (!value(&o.layout)) return false;
    } else if (s == "--codepage") {
      if (!value(&o.codepage)) return false;
      std::string u = Dxf_Upper(o.codepage);
      // Needs the ANSI_ prefix, in any case, plus at least one more character; o.codepage keeps
      // the text as it was typed.
      if (u.rfind("ANSI_", 0) != 0 || u.size() < 6) {
        *error = "--codepage takes ANSI_nnn, not \"" + Dxf_ArgText(o.codepage) + "\"";
        return false;
      }
    } else if (s == "--max-elements") {
      if (!value(&v)) return false;
      double n = 0;
      // The round trip through int64_t refuses fractions: "2.5" fails and "1e3" passes as 1000.
      // The 1e12 bound keeps the cast in range.
      if (!Dxf_ParseNumber(v, &n) || n < 1 || n > 1e12 || n != static_cast<double>(static_cast<int64_t>(n))) {
        *error = "--max-elements takes a whole number of at least 1, not \"" + Dxf_ArgText(v) + "\"";
        return false;
      }
      o.max_elements = static_cast<int64_t>(n);
    } else {
      *error = "unknown option " + Dxf_ArgText(s);
      return false;
    }
  }
  // --info takes exactly one file; a conversion takes exactly two, IN and then OUT.
  if (files.size() != (out->info ? 1u : 2u)) {
    *error = out->info ? "--info takes one DXF file" : "IN and OUT are needed, and nothing more";
    return false;
  }
  out->in = files[0];
  if (!out->info) out->out = files[1];
  return true;
}

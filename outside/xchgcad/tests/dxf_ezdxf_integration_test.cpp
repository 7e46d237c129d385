// A second, independent writer: python3-ezdxf (run by /usr/bin/python3, never
// linked) writes the same content as our test writer, and both files must
// convert into the same elements, so a misreading shared by our writer and
// our reader still shows.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "outside/xchgcad/tests/dxf_fixture.h"
#include "outside/xchgcad/tests/dxf_writer.h"

// Handed to posix_spawn as the child's environment; by the time Python runs, dxftest::Dir() has
// already called Root(), so the child also sees the VEK_ROOT and VEK_RUNDIR that Root() set with
// setenv.
extern char** environ;

namespace {

// The content, as ezdxf writes it: VERSION and FORMAT come from the command line.
const char* const kScript = R"PY(
import sys
import ezdxf
version, fmt, out = sys.argv[1], sys.argv[2], sys.argv[3]
doc = ezdxf.new(version)
doc.header['$INSUNITS'] = 4
if version != 'AC1009':
    doc.header['$DWGCODEPAGE'] = 'ANSI_932'
msp = doc.modelspace()
msp.add_line((0, 0), (100, 50))
msp.add_circle((50, 25), 10, dxfattribs={'color': 1})
msp.add_arc((0, 0), 10, 0, 180)
points = [(0, 0, 0, 0, 0), (10, 0, 0, 0, 1), (20, 0, 0, 0, 0), (20, 10, 0, 0, 0)]
if version == 'AC1009':
    msp.add_polyline2d(points, format='xyseb', close=True)
else:
    msp.add_lwpolyline(points, format='xyseb', close=True)
msp.add_text('HELLO', dxfattribs={'height': 10, 'insert': (10, 20)})
if version != 'AC1009':
    msp.add_mtext('A\\PB', dxfattribs={'char_height': 5, 'insert': (0, 100), 'attachment_point': 1})
    msp.add_text('\u8868', dxfattribs={'height': 5, 'insert': (30, 40)})
    hatch = msp.add_hatch(color=3)
    hatch.paths.add_polyline_path([(0, 0), (100, 0), (100, 100), (0, 100)], is_closed=True, flags=1)
    hatch.paths.add_polyline_path([(40, 40), (60, 40), (60, 60), (40, 60)], is_closed=True, flags=16)
block = doc.blocks.new(name='B')
block.add_line((0, 0), (1, 0))
msp.add_blockref('B', (10, 10), dxfattribs={'xscale': 2, 'yscale': 2, 'rotation': 90})
if fmt == 'bin':
    doc.saveas(out, fmt='bin')
else:
    doc.saveas(out)
)PY";

// The same content from our writer.
std::string Ours(const std::string& version) {
  // The AC1009 branch follows the script's version tests: it has no code page, uses POLYLINE with
  // VERTEX and SEQEND instead of LWPOLYLINE, and has no MTEXT, second TEXT or HATCH.
  const bool r12 = version == "AC1009";
  DxfDoc d;
  DxfWriteHead(&d, DxfSpec(version, r12 ? "" : "ANSI_932"));
  // Block B is written ahead of ENTITIES. It holds one line from (0,0) to (1,0), which matches
  // block.add_line in the script.
  d.Section("BLOCKS").S(0, "BLOCK").S(8, "0").S(2, "B").I(70, 0).P(10, 0, 0, 0);
  d.Entity("LINE").P(10, 0, 0, 0).P(11, 1, 0, 0).S(0, "ENDBLK").End();
  d.Section("ENTITIES");
  d.Entity("LINE").P(10, 0, 0, 0).P(11, 100, 50, 0);
  d.Entity("CIRCLE").I(62, 1).P(10, 50, 25, 0).D(40, 10);
  d.Entity("ARC").P(10, 0, 0, 0).D(40, 10).D(50, 0).D(51, 180);
  if (r12) {
    // Group 66 = 1 says VERTEX entities follow and group 70 = 1 closes the polyline. The second
    // vertex carries bulge 1 in group 42, the script's 'b' field of (10, 0, 0, 0, 1).
    d.Entity("POLYLINE").I(66, 1).P(10, 0, 0, 0).I(70, 1);
    d.Entity("VERTEX").P(10, 0, 0, 0).Entity("VERTEX").P(10, 10, 0, 0).D(42, 1);
    d.Entity("VERTEX").P(10, 20, 0, 0).Entity("VERTEX").P(10, 20, 10, 0).Entity("SEQEND");
  } else {
    // Group 90 gives 4 vertices and group 70 = 1 closes the polyline. Vertices are x/y pairs in
    // groups 10/20, and the 42 placed after the second pair attaches bulge 1 to that vertex.
    d.Entity("LWPOLYLINE").I(90, 4).I(70, 1).D(10, 0).D(20, 0).D(10, 10).D(20, 0).D(42, 1).D(10, 20).D(20, 0).D(10, 20).D(20, 10);
  }
  d.Entity("TEXT").P(10, 10, 20, 0).D(40, 10).S(1, "HELLO");
  if (!r12) {
    d.Entity("MTEXT").P(10, 0, 100, 0).D(40, 5).I(71, 1).S(1, "A\\PB");
    // The version is compared as a string, which orders these same-length codes correctly:
    // "AC1015" < "AC1021" <= "AC1032". So AC1032 gets the UTF-8 bytes and AC1015 gets the other
    // two bytes.
    d.Entity("TEXT").P(10, 30, 40, 0).D(40, 5).S(1, version >= "AC1021" ? "\xE8\xA1\xA8" : "\x95\x5C");
    // Groups 70 = 1 (solid fill), 71 = 0 and 91 = 2 boundary paths. Each path flag adds 2
    // (polyline) to the script's flags, giving 1 + 2 = 3 and 16 + 2 = 18. Each path has 72 = 0 (no
    // bulges), 73 = 1 (closed), 93 = 4 vertices and 97 = 0 source objects.
    d.Entity("HATCH").I(62, 3).P(10, 0, 0, 0).S(2, "SOLID").I(70, 1).I(71, 0).I(91, 2);
    d.I(92, 3).I(72, 0).I(73, 1).I(93, 4).P(10, 0, 0).P(10, 100, 0).P(10, 100, 100).P(10, 0, 100).I(97, 0);
    d.I(92, 18).I(72, 0).I(73, 1).I(93, 4).P(10, 40, 40).P(10, 60, 40).P(10, 60, 60).P(10, 40, 60).I(97, 0);
    d.I(75, 1).I(76, 1).I(98, 0);
  }
  // Groups 41 and 42 are the x and y scales (2) and group 50 is the rotation (90), matching the
  // script's dxfattribs.
  d.Entity("INSERT").S(2, "B").P(10, 10, 10, 0).D(41, 2).D(42, 2).D(50, 90);
  d.End().Eof();
  // The output is ASCII even for the binary case, so the AC1015 binary ezdxf file is compared
  // against our ASCII text of the same content.
  return d.Ascii();
}

// Puts /usr/bin/python3 in front of the arguments. `text` owns the strings and must outlive
// `argv`, which only points into them. Returns the exit status, or -1 if the spawn fails or the
// child ends without exiting normally.
int Python(const std::vector<std::string>& args) {
  std::vector<std::string> text = {"/usr/bin/python3"};
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Converts with vekdxf into a .DRW in the scratch directory, runs vekdb check on it, then returns
// the dump's element lines without their numbers. Failures are EXPECTs, so the comparison still
// runs and shows what differs.
std::vector<std::string> Elements(const std::string& dxf_path, const std::string& name) {
  const std::string out = dxftest::Dir() + "/" + name + ".DRW";
  progrun::Outcome c = dxftest::Run("vekdxf", {"-f", dxf_path, out});
  EXPECT_EQ(c.code, 0) << name << ": " << c.err;
  progrun::Outcome check = dxftest::Run("vekdb", {"check", out});
  EXPECT_EQ(check.code, 0) << name << ": " << check.out << check.err;
  return dxftest::ElementLines(dxftest::Run("vekdb", {"dump", out}).out);
}

TEST(DxfEzdxfIntegration, EzdxfFilesConvertLikeOurs) {
  const std::string script = dxftest::Dir() + "/fixtures.py";
  dxftest::WriteFile(script, kScript);
  // If ezdxf cannot be imported, the test stops here rather than comparing against missing files.
  ASSERT_EQ(Python({"-c", "import ezdxf"}), 0) << "python3-ezdxf is missing (scripts/packages.txt)";
  struct Case {
    const char* version;
    const char* fmt;
  } cases[] = {{"AC1009", "asc"}, {"AC1015", "asc"}, {"AC1032", "asc"}, {"AC1015", "bin"}};
  for (const Case& c : cases) {
    const std::string name = std::string("ez-") + c.version + "-" + c.fmt;
    const std::string path = dxftest::Dir() + "/" + name + ".dxf";
    ASSERT_EQ(Python({script, c.version, c.fmt, path}), 0) << name;
    // The file is named by version only, so the AC1015 asc and bin cases both rewrite the same
    // file.
    const std::string ours = dxftest::Dir() + "/ours-" + c.version + ".dxf";
    dxftest::WriteFile(ours, Ours(c.version));
    std::vector<std::string> a = Elements(path, name), b = Elements(ours, std::string("ours-") + c.version);
    EXPECT_EQ(dxftest::Joined(a), dxftest::Joined(b)) << name;
    // The lower bound keeps two empty conversions from passing as equal.
    EXPECT_GE(a.size(), 7u) << name;
  }
}

}  // namespace

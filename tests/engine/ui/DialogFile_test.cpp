/*
 * Checks how a dialog is read from XML into a window that already exists, and how it is written
 * back. The tests put small files into a temporary folder, load them with LoadExistingDialog and
 * compare the window's fields, its children and the log. A result of 1 says only that the file was
 * opened and parsed: refused nodes, bad numbers and missing classes still give 1 and show up in
 * the log, while 0 stands for a file that could not be read at all. The last fixture changes the
 * process's working directory and the file system's sources, and has to put both back.
 */
#include "engine/ui/DialogFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "engine/ui/Wnd.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"
#include "support/NullApplication.h"

namespace {

using testing_support::AssertCapture;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;

// Wraps the nodes in the root element the loader looks for. An empty string gives a well-formed
// file without any node, which one of the cases below relies on.
std::string Dialog(const std::string& nodes) {
  return "<?xml version=\"1.0\" ?>\n<Prefabs>\n" + nodes + "</Prefabs>\n";
}

std::u16string Text(const CStrW& text) { return std::u16string(text.c_str()); }

// Names come in sibling order, so comparing the list checks the order of creation as well as which
// children exist.
std::vector<std::string> ChildNames(const Wnd* wnd) {
  std::vector<std::string> names;
  for (const Wnd* child = wnd->GetFirstChildWnd(); child; child = child->GetNextWnd()) {
    names.emplace_back(child->m_name.c_str());
  }
  return names;
}

// An application (the window station, with the UI strings) drawing on a fake renderer, and
// one window under it that the dialogs are read into.
class DialogFileTest : public ::testing::Test {
 protected:
  DialogFileTest() {
    // The renderer and the strings have to be in place before any load: back images become
    // textures and ^name^ captions are expanded while the file is read.
    m_app.UseRenderer(&m_fake);
    m_app.SetDefaultStrings();
    m_app.GetStrings().SetString("title", CStrW(u"Options"));
    m_wnd = new Wnd();
    m_app.AddChild(m_wnd);
  }
  ~DialogFileTest() override {
    // The application is a member and outlives this body, so the window is taken out of its
    // children before being deleted; otherwise the application would keep a dangling pointer.
    m_app.RemoveChild(m_wnd);
    delete m_wnd;
  }

  // Returns the full path of the written file, ready to pass to the loader. Writing the same name
  // again replaces the file, which the loops over cases depend on.
  CStr Write(const std::string& name, const std::string& text) const {
    m_dir.Write(name, text);
    return CStr(m_dir.File(name).c_str());
  }

  // A fresh window without a parent, so that its name meets no siblings.
  Wnd* NewWindow() {
    // The fixture owns the window and the caller must not delete it. The pointer stays good when
    // the vector grows, because only the unique_ptr moves.
    m_extra.push_back(std::make_unique<Wnd>());
    return m_extra.back().get();
  }

  // Members are destroyed in reverse order: the extra windows go first, while the application and
  // the renderer they may still use are alive.
  FakeRenderer m_fake;
  testing_support::NullApplication m_app;
  TempDir m_dir;
  Wnd* m_wnd = nullptr;
  std::vector<std::unique_ptr<Wnd>> m_extra;
};

// Covers each attribute once, two levels of children and both kinds of caret: ^title^ and ^ok^
// name strings to be replaced, while the single caret in x^y names nothing and has to survive.
constexpr const char* kOptionsDialog =
    "  <Node name=\"options\" class=\"Wnd\" org=\"100 50.5 400 300\" style=\"8716\" order=\"3\" id=\"7\"\n"
    "        caption=\"^title^ - ^ok^\" tip=\"Change the game\" paneName=\"wnd3\" paneFlags=\"5\" wrap=\"1\"\n"
    "        font=\"2\" backimage=\"data\\if\\back.png\">\n"
    "    <Node name=\"ok\" class=\"ButtonWnd\" org=\"10 250 100 30\" caption=\"^ok^\" id=\"1\" "
    "paneName=\"defaultBtn\"/>\n"
    "    <Node name=\"rule\" class=\"LineWnd\" org=\"10 240 380 3\" lineDirection=\"0\"/>\n"
    "    <Node name=\"group\" class=\"Wnd\" org=\"10 10 380 200\">\n"
    "      <Node name=\"inner\" class=\"Wnd\" org=\"5 5 20 20\" caption=\"x^y\"/>\n"
    "    </Node>\n"
    "  </Node>\n";

TEST_F(DialogFileTest, LoadReadsEveryAttributeExpandsCaptionsAndMakesChildren) {
  LogCapture log;
  EXPECT_EQ(LoadExistingDialog(m_wnd, Write("options.xml", Dialog(kOptionsDialog))), 1);
  // The streamed front() is evaluated only when the check fails, and then the list has at least
  // one line, so it is not called on an empty list.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

  // Loading fills the window in place and must not detach it from its parent.
  EXPECT_EQ(m_wnd->GetParentWnd(), static_cast<Wnd*>(&m_app));
  EXPECT_STREQ(m_wnd->m_name.c_str(), "options");
  EXPECT_FLOAT_EQ(m_wnd->m_rect.x, 100.0f);
  EXPECT_FLOAT_EQ(m_wnd->m_rect.y, 50.5f);
  EXPECT_FLOAT_EQ(m_wnd->m_rect.w, 400.0f);
  EXPECT_FLOAT_EQ(m_wnd->m_rect.h, 300.0f);
  EXPECT_EQ(m_wnd->m_style, 8716u);
  EXPECT_EQ(m_wnd->m_order, 3);
  EXPECT_EQ(m_wnd->m_id, 7);
  // Two references in one caption: title was set by the fixture and ok comes from the default
  // strings, with the text between them kept.
  EXPECT_EQ(Text(m_wnd->m_caption), u"Options - Ok");
  EXPECT_EQ(Text(m_wnd->m_tipText), u"Change the game");
  EXPECT_STREQ(m_wnd->m_paneName.c_str(), "wnd3");
  EXPECT_EQ(m_wnd->m_paneFlags, 5);
  EXPECT_EQ(m_wnd->m_wrap, 1);
  EXPECT_EQ(m_wnd->m_font, 2);
  EXPECT_TRUE(m_wnd->IsCreated());
  EXPECT_STREQ(m_wnd->m_backImageName.c_str(), "data\\if\\back.png");
  ASSERT_NE(m_fake.FindTexture(m_wnd->m_backImage), nullptr);
  EXPECT_EQ(m_fake.FindTexture(m_wnd->m_backImage)->name, "data\\if\\back.png");

  EXPECT_EQ(ChildNames(m_wnd), (std::vector<std::string>{"ok", "rule", "group"}));
  Wnd* ok = m_wnd->FindChildByName("ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_STREQ(ok->GetClassName(), "ButtonWnd");
  EXPECT_EQ(Text(ok->m_caption), u"Ok");
  EXPECT_EQ(ok->m_id, 1);
  EXPECT_STREQ(m_wnd->FindChildByName("rule")->GetClassName(), "LineWnd");
  Wnd* inner = m_wnd->FindChildByName("group")->FindChildByName("inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(Text(inner->m_caption), u"x^y");
}

TEST_F(DialogFileTest, AbsentAttributesClearTextsAndRectangleAndKeepTheRest) {
  // Gives the fields values that differ from what a bare node would leave, so that a kept value
  // can be told from a cleared one.
  m_wnd->Create(CStrW(u"Before"), 0x8208, CRect(1.0f, 2.0f, 3.0f, 4.0f), 9);
  m_wnd->m_order = 4;
  m_wnd->m_tipText = CStrW(u"old tip");
  m_wnd->m_paneName = "line3";
  m_wnd->m_paneFlags = 3;
  m_wnd->m_wrap = 0;
  m_wnd->m_font = 3;
  // Compared at the end, to show that a node without backimage creates no texture.
  const int textures = m_fake.LiveTextureCount();
  EXPECT_EQ(LoadExistingDialog(m_wnd, Write("bare.xml", Dialog("  <Node name=\"bare\" class=\"Wnd\"/>\n"))), 1);
  // One sum stands for four checks. The rectangle before the load was 1, 2 with width 2 and height
  // 2, a sum of 7, so a rectangle left alone would fail.
  EXPECT_FLOAT_EQ(m_wnd->m_rect.x + m_wnd->m_rect.y + m_wnd->m_rect.w + m_wnd->m_rect.h, 0.0f);
  EXPECT_TRUE(m_wnd->m_caption.empty());
  EXPECT_TRUE(m_wnd->m_tipText.empty());
  EXPECT_EQ(m_wnd->m_style, 0x8208u);
  EXPECT_EQ(m_wnd->m_order, 4);
  EXPECT_EQ(m_wnd->m_id, 9);
  EXPECT_STREQ(m_wnd->m_paneName.c_str(), "line3");
  EXPECT_EQ(m_wnd->m_paneFlags, 3);
  EXPECT_EQ(m_wnd->m_wrap, 0);
  // The font does not follow the other numbers: without its attribute it goes from 3 to 0 instead
  // of being kept.
  EXPECT_EQ(m_wnd->m_font, 0);
  EXPECT_EQ(m_wnd->m_backImage, -1);
  EXPECT_EQ(m_fake.LiveTextureCount(), textures);
}

TEST_F(DialogFileTest, SaveWritesExpandedCaptionsAndRoundTripsUnchanged) {
  ASSERT_EQ(LoadExistingDialog(m_wnd, Write("options.xml", Dialog(kOptionsDialog))), 1);
  // The target already has contents, so the save has to replace a file and not just create one.
  const CStr first = Write("saved.xml", "old contents");
  ASSERT_EQ(SaveDialog(m_wnd, first), 1);
  const std::string saved = ReadFile(first.c_str());
  EXPECT_NE(saved.find("<Prefabs>"), std::string::npos);
  EXPECT_NE(saved.find("name=\"options\" class=\"Wnd\""), std::string::npos);
  // The match fixes the attribute order and the number format, three decimals for the rectangle,
  // so a change to either in the writer shows here.
  EXPECT_NE(saved.find("org=\"100.000 50.500 400.000 300.000\" style=\"8716\" order=\"3\" id=\"7\""
                       " caption=\"Options - Ok\" tip=\"Change the game\" backimage=\"data\\if\\back.png\""
                       " paneName=\"wnd3\" paneFlags=\"5\" wrap=\"1\" font=\"2\""),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("name=\"ok\" class=\"ButtonWnd\""), std::string::npos);
  // The first caret in the whole file must be the one inside x^y, one place after the x. Had the
  // caption been saved as ^title^, a caret would come earlier and the positions would differ.
  EXPECT_EQ(saved.find('^'), saved.find("x^y") + 1) << "only the literal caret stays";
  // A window made in code has the default style, written in decimal.
  EXPECT_NE(saved.find("name=\"inner\" class=\"Wnd\" org=\"5.000 5.000 20.000 20.000\" style=\"524\""),
            std::string::npos);

  // Loads into a second window and saves that one, so anything lost or altered by either step
  // makes the two files differ.
  Wnd* copy = NewWindow();
  ASSERT_EQ(LoadExistingDialog(copy, first), 1);
  EXPECT_EQ(ChildNames(copy), ChildNames(m_wnd));
  EXPECT_EQ(Text(copy->m_caption), u"Options - Ok");
  const CStr second = Write("again.xml", "");
  ASSERT_EQ(SaveDialog(copy, second), 1);
  EXPECT_EQ(ReadFile(second.c_str()), saved);

  LogCapture log;
  // The folder does not exist, so the file cannot be created. The failure is reported by 0 and a
  // log line, and the earlier save stays as it was.
  EXPECT_EQ(SaveDialog(m_wnd, CStr(m_dir.File("missing/dialog.xml").c_str())), 0);
  EXPECT_TRUE(log.Contains("SaveDialog (" + m_dir.File("missing/dialog.xml") + "): "));
  EXPECT_EQ(ReadFile(first.c_str()), saved);
}

TEST_F(DialogFileTest, UnreadableOrClasslessFilesLeaveTheWindowAndMismatchIsOnlyLogged) {
  // The rectangle is given by its edges, so 1 to 2 is a width of 1. The class-less node below has
  // a width of 3 in its org, so the check on 1 proves that its attributes were not applied.
  m_wnd->Create(CStrW(u"Kept"), 0, CRect(1.0f, 1.0f, 2.0f, 2.0f), 0);
  const CStr missing(m_dir.File("absent.xml").c_str());
  const CStr broken = Write("broken.xml", "<Prefabs><Node name=\"x\" class=\"Wnd\"></Prefabs>");
  // The first two files cannot be opened or parsed and give 0. The other three are sound XML
  // without a usable node: no class, another root element, or no node at all. They give 1 with a
  // log line.
  const struct {
    CStr path;
    int result;
    std::string line;
  } cases[] = {
      {missing, 0, std::string("LoadDialog: ReadXmlFile: Cannot open file ") + missing.c_str()},
      {broken, 0, std::string("LoadDialog: ReadXmlFile: Cannot parse file ") + broken.c_str()},
      {Write("noclass.xml", Dialog("<Node name=\"x\" org=\"1 2 3 4\"/>")), 1, "nothing read"},
      {Write("noprefabs.xml", "<Dialog><Node name=\"x\" class=\"Wnd\"/></Dialog>"), 1, "nothing read"},
      {Write("nonode.xml", Dialog("")), 1, "nothing read"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(LoadExistingDialog(m_wnd, c.path), c.result) << c.path.c_str();
    EXPECT_TRUE(log.Contains(c.line)) << c.path.c_str();
    EXPECT_EQ(Text(m_wnd->m_caption), u"Kept");
    EXPECT_FLOAT_EQ(m_wnd->m_rect.w, 1.0f);
  }

  const CStr other = Write("modal.xml", Dialog("<Node name=\"m\" class=\"ModalWnd\" caption=\"^ok^\"/>"));
  LogCapture log;
  EXPECT_EQ(LoadExistingDialog(m_wnd, other), 1);
  EXPECT_TRUE(log.Contains(std::string("LoadExistingDialog (") + other.c_str() +
                           "): warning! classes mismatches, existing: ModalWnd being loaded Wnd"));
  // The differing class does not stop the load: the caption from the file has replaced "Kept".
  EXPECT_EQ(Text(m_wnd->m_caption), u"Ok");
}

TEST_F(DialogFileTest, ChildrenThatAreNotWindowsAreRefusedBeforeTheyAreMade) {
  // A library of two prefabs, addressed as path:name in an extern attribute. One is a window class
  // and may be used as a child, the other is not.
  const CStr library = Write("library.xml", Dialog("<Node name=\"plain\" class=\"Object\"/>"
                                                   "<Node name=\"button\" class=\"ButtonWnd\"/>"));
  // Two kinds of refusal: a registered class that is no window, and a name the kernel does not
  // know. Both also have to be caught through an extern reference and one level further down,
  // where the refused grandchild takes its parent "bad" with it.
  const struct {
    const char* what;
    std::string child;
    std::string line;
  } cases[] = {
      {"plain object", "<Node name=\"bad\" class=\"Object\"/>", "class Object of bad is not a window class"},
      {"console", "<Node name=\"bad\" class=\"vokConsole\"/>", "class vokConsole of bad is not a window class"},
      {"station", "<Node name=\"bad\" class=\"WndStation\"/>", "Kernel::New -- class WndStation is not registered"},
      {"reserved scene class", "<Node name=\"bad\" class=\"Node\"/>", "class Node of bad is not a window class"},
      {"unknown", "<Node name=\"bad\" class=\"NoSuchWnd\"/>", "Kernel::New -- class NoSuchWnd is not registered"},
      {"extern object", std::string("<Node name=\"bad\" extern=\"") + library.c_str() + ":plain\"/>",
       "class Object of bad is not a window class"},
      {"grandchild", "<Node name=\"bad\" class=\"Wnd\"><Node name=\"deep\" class=\"Object\"/></Node>",
       "class Object of deep is not a window class"},
  };
  for (const auto& c : cases) {
    // Each case needs an empty window, since children left by an earlier case would spoil the list
    // of names.
    Wnd* wnd = NewWindow();
    const CStr path = Write("refused.xml", Dialog("<Node name=\"d\" class=\"Wnd\"><Node name=\"a\" class=\"Wnd\"/>" +
                                                  c.child + "<Node name=\"c\" class=\"Wnd\"/></Node>"));
    AssertCapture asserts;
    LogCapture log;
    EXPECT_EQ(LoadExistingDialog(wnd, path), 1) << c.what;
    EXPECT_TRUE(log.Contains(c.line)) << c.what;
    // The refusal has to be an ordinary logged outcome. A failed assertion would mean the class
    // was found wrong only after something had already used the object.
    EXPECT_TRUE(asserts.Expressions().empty()) << c.what;
    // Reading stops at the refused child; what came before stays.
    EXPECT_EQ(ChildNames(wnd), std::vector<std::string>{"a"}) << c.what;
  }

  Wnd* wnd = NewWindow();
  const std::string button = std::string("extern=\"") + library.c_str() + ":button\"";
  // The same prefab is used twice. Name and org come from the referring node and the class from
  // the library, so b1 and b2 do not collide as twins.
  const CStr path = Write("shared.xml", Dialog("<Node name=\"d\" class=\"Wnd\"><Node name=\"b1\" " + button +
                                               " org=\"1 1 5 5\"/><Node name=\"b2\" " + button + "/></Node>"));
  EXPECT_EQ(LoadExistingDialog(wnd, path), 1);
  EXPECT_EQ(ChildNames(wnd), (std::vector<std::string>{"b1", "b2"}));
  EXPECT_STREQ(wnd->FindChildByName("b2")->GetClassName(), "ButtonWnd");
  EXPECT_EQ(wnd->FindChildByName("b1")->m_isExtern, 1);
  EXPECT_FLOAT_EQ(wnd->FindChildByName("b1")->m_rect.w, 5.0f);
}

TEST_F(DialogFileTest, ExternReferencesThatLeadBackIntoThemselvesAreRefused) {
  const std::string self = m_dir.File("self.xml");
  const std::string ping = m_dir.File("ping.xml");
  const std::string pong = m_dir.File("pong.xml");
  const std::string selfRef = "extern=\"" + self + ":dlg\"";
  // The dialog contains itself. Reading stops at "again", so "first" stays and "twice" is not
  // reached.
  Write("self.xml",
        Dialog("<Node name=\"dlg\" class=\"Wnd\"><Node name=\"first\" class=\"Wnd\"/><Node name=\"again\" " + selfRef +
               "/><Node name=\"twice\" " + selfRef + "/></Node>"));
  // A longer loop through two files: ping leads to pong and pong back to ping. Comparing a node
  // only with its direct parent would miss it. The refusal deep down also removes "to", so ping
  // ends with no children.
  Write("ping.xml",
        Dialog("<Node name=\"ping\" class=\"Wnd\"><Node name=\"to\" extern=\"" + pong + ":pong\"/></Node>"));
  Write("pong.xml",
        Dialog("<Node name=\"pong\" class=\"Wnd\"><Node name=\"back\" extern=\"" + ping + ":ping\"/></Node>"));
  const struct {
    std::string path;
    std::vector<std::string> children;
  } cases[] = {
      {self, {"first"}},
      {ping, {}},
  };
  for (const auto& c : cases) {
    Wnd* wnd = NewWindow();
    AssertCapture asserts;
    LogCapture log;
    EXPECT_EQ(LoadExistingDialog(wnd, CStr(c.path.c_str())), 1) << c.path;
    EXPECT_TRUE(log.Contains("leads back into itself, node refused")) << c.path;
    EXPECT_TRUE(asserts.Expressions().empty()) << c.path;
    EXPECT_EQ(ChildNames(wnd), c.children) << c.path;
  }
}

// Numbers far beyond any screen are held at a million units either way, so that the
// rectangle's right and bottom edges, and every pixel made from them, stay finite.
TEST_F(DialogFileTest, HugeNumbersAreClampedAndLogged) {
  // The org text gives width and height, while CRect takes right and bottom edges. In the first
  // case y is held at -1e6 and the height at 1e6, so the bottom edge is 0. In the last, a negative
  // width is held at -1e6 and not refused, and 1000001 is just past the limit.
  const struct {
    const char* org;
    CRect rect;
  } cases[] = {
      {"1e30 -1e30 5 1e38", CRect(1e6f, -1e6f, 1e6f + 5.0f, 0.0f)},
      {"3e38 3e38 3e38 3e38", CRect(1e6f, 1e6f, 2e6f, 2e6f)},
      {"0 0 -1e30 1000001", CRect(0.0f, 0.0f, -1e6f, 1e6f)},
  };
  for (const auto& c : cases) {
    LogCapture log;
    const CStr path = Write("org.xml", Dialog(std::string("<Node name=\"o\" class=\"Wnd\" org=\"") + c.org + "\"/>"));
    EXPECT_EQ(LoadExistingDialog(m_wnd, path), 1);
    // The log line quotes the attribute as written, not the clamped values.
    EXPECT_TRUE(log.Contains(std::string("Wnd::ReadFromXmlNode: org of o is out of range, clamped: ") + c.org))
        << c.org;
    EXPECT_FLOAT_EQ(m_wnd->m_rect.x, c.rect.x) << c.org;
    EXPECT_FLOAT_EQ(m_wnd->m_rect.y, c.rect.y) << c.org;
    EXPECT_FLOAT_EQ(m_wnd->m_rect.w, c.rect.w) << c.org;
    EXPECT_FLOAT_EQ(m_wnd->m_rect.h, c.rect.h) << c.org;
  }
}

// windows-1251 leaves 0x98 undefined: the caption keeps the rest of its text.
TEST_F(DialogFileTest, ACaptionByteOutsideTheCodePageShowsAsAQuestionMarkWithALogLine) {
  LogCapture log;
  // The bytes 0xCE and 0xEA are the two Cyrillic letters expected below. The escape for 0x98 ends
  // at the exclamation mark, which is no hex digit.
  const CStr path = Write("caption.xml", Dialog("<Node name=\"c\" class=\"Wnd\" caption=\"\xCE\xEA\x98!\"/>"));
  EXPECT_EQ(LoadExistingDialog(m_wnd, path), 1);
  EXPECT_EQ(m_wnd->m_caption, CStrW(u"Ок?!"));
  EXPECT_TRUE(log.Contains("Wnd::ReadFromXmlNode: caption of c is not text of the code page"));
}

TEST_F(DialogFileTest, MalformedNumbersAndDuplicateNamesAreLoggedAndSkipped) {
  // Numbers that can be read are kept and the others become 0. "10 20" keeps its corner with no
  // size; in "nan 1 inf 2" y stays 1 and the height 2, so the bottom edge is 3. The first case is
  // valid and has to pass without a log line.
  const struct {
    const char* org;
    CRect rect;
    bool logged;
  } cases[] = {
      {"1 2 3 4", CRect(1.0f, 2.0f, 4.0f, 6.0f), false},
      {"10 20", CRect(10.0f, 20.0f, 10.0f, 20.0f), true},
      {"nan 1 inf 2", CRect(0.0f, 1.0f, 0.0f, 3.0f), true},
      {"wide", CRect(), true},
  };
  for (const auto& c : cases) {
    LogCapture log;
    const CStr path = Write("org.xml", Dialog(std::string("<Node name=\"o\" class=\"Wnd\" org=\"") + c.org + "\"/>"));
    // The same window is loaded every time, so zeros in a later case also prove that the previous
    // rectangle was cleared.
    EXPECT_EQ(LoadExistingDialog(m_wnd, path), 1);
    EXPECT_EQ(log.Contains(std::string("Wnd::ReadFromXmlNode: org of o is not four numbers: ") + c.org), c.logged)
        << c.org;
    EXPECT_FLOAT_EQ(m_wnd->m_rect.x, c.rect.x) << c.org;
    EXPECT_FLOAT_EQ(m_wnd->m_rect.y, c.rect.y) << c.org;
    EXPECT_FLOAT_EQ(m_wnd->m_rect.w, c.rect.w) << c.org;
    EXPECT_FLOAT_EQ(m_wnd->m_rect.h, c.rect.h) << c.org;
  }

  Wnd* wnd = NewWindow();
  LogCapture log;
  const CStr path = Write("twins.xml", Dialog("<Node name=\"d\" class=\"Wnd\"><Node name=\"x\" class=\"Wnd\"/>"
                                              "<Node name=\"x\" class=\"ButtonWnd\"/></Node>"));
  // The second "x" is dropped and the first stays. The classes differ so that the last check can
  // tell which of the two was kept.
  EXPECT_EQ(LoadExistingDialog(wnd, path), 1);
  EXPECT_TRUE(log.Contains("ChildNodeFromXmlNode: node w/ same name already exists as a child! x"));
  EXPECT_EQ(ChildNames(wnd), std::vector<std::string>{"x"});
  EXPECT_STREQ(wnd->FindChildByName("x")->GetClassName(), "Wnd");
}

// The program's own sample: run from the game's root, as the program is, so that the data
// names and the extern reference resolve through the data sources.
class SampleDialogTest : public DialogFileTest {
 protected:
  // The old directory is stored in the initialiser, before the body changes it.
  SampleDialogTest() : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(VISKORD_SOURCE_DIR);
    // The name is relative, so the reset has to follow the change of directory.
    g_Kernel->GetFileSystem()->Reset("data\\datasources.txt", true);
  }
  ~SampleDialogTest() override {
    // Directory first, then the sources, for the same reason as in the constructor. Both are
    // shared by the whole process and would otherwise affect later tests.
    std::filesystem::current_path(m_previous);
    g_Kernel->GetFileSystem()->Reset("data\\datasources.txt", true);
  }

  std::filesystem::path m_previous;
};

TEST_F(SampleDialogTest, SampleDialogLoadsWithEveryStringDefined) {
  LogCapture log;
  // Reads the program's real strings, so a name used by the sample but absent from them is found
  // by the loop below.
  m_app.LoadStrings(g_Kernel->GetEngineCfg().m_pathToResource.GetText());
  EXPECT_EQ(LoadExistingDialog(m_wnd, "data\\if\\dialogs\\sample.xml"), 1);
  EXPECT_FALSE(log.Contains("ReadXmlFile")) << log.Messages().front();
  EXPECT_FALSE(log.Contains("Cannot load node"));
  EXPECT_EQ(Text(m_wnd->m_caption), u"Sample dialog");
  EXPECT_EQ(ChildNames(m_wnd), (std::vector<std::string>{"text", "rule", "showAtStart", "ok", "cancel"}));
  for (const Wnd* child = m_wnd->GetFirstChildWnd(); child; child = child->GetNextWnd()) {
    EXPECT_EQ(Text(child->m_caption).find(u"MISSING!"), std::u16string::npos) << child->m_name.c_str();
  }
  const Wnd* ok = m_wnd->FindChildByName("ok");
  EXPECT_EQ(ok->m_isExtern, 1);
  // Compares with the whole mask and not with non-zero, so every bit of WND_DEFAULT has to be set.
  EXPECT_EQ(ok->m_style & WND_DEFAULT, WND_DEFAULT);
  EXPECT_STREQ(ok->GetClassName(), "ButtonWnd");
}

}  // namespace

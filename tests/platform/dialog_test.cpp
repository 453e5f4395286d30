/*
 * Runs one small dialog through an in-memory host and then through the GTK-backed one, and checks
 * the messages its procedure gets and the results that come back. Procedure appends each message
 * to the global g_seen and answers through plat::Dialogs(), so the fixture installs its host with
 * SetDialogs first. RunModal sends WM_INITDIALOG, runs a queued script as the player, and ends a
 * dialog still open by IDCANCEL: result 1 means confirmed, 2 cancelled. The last tests check when
 * the GTK module is loaded, how a failed load is reported and which environment settings promise a
 * display.
 */
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/shell_links.h"
#include "tests/common/test_modal_turn.h"
#include "tests/common/test_support.h"

namespace {

using plat::ControlKind;
using plat::DialogHandle;
using testing_support::Sjis;

constexpr int kEdit = 1002, kList = 1045, kCombo = 1048, kCheck = 1051, kOk = 1000;

const plat::DialogControl kControls[] = {
    {-1, ControlKind::Static, 7, 7, 100, 8, "名前"},
    {kEdit, ControlKind::Edit, 7, 21, 100, 12, nullptr},
    {kList, ControlKind::SortedList, 7, 40, 100, 60, nullptr},
    {kCombo, ControlKind::Combo, 110, 21, 40, 80, nullptr},
    {kCheck, ControlKind::Check, 7, 110, 100, 10, "次回も表示する"},
    {kOk, ControlKind::DefaultButton, 7, 130, 60, 14, "決定"},
};
const plat::DialogTemplate kDialog{103, "名前の入力", 160, 150, kControls};

// id and notification are the low and high words of wParam. They mean something for WM_COMMAND, so
// the test that compares whole lists filters on message first.
struct Seen {
    std::uint32_t message;
    int id;
    int notification;
};
std::vector<Seen> g_seen;

// Closes on "決定" only when the edit holds text, as a validating dialog does.
plat::LResult Procedure(DialogHandle dialog, std::uint32_t message, plat::WParam wParam,
                        plat::LParam lParam) {
    g_seen.push_back({message, LoWord(wParam), HiWord(wParam)});
    plat::DialogHost& d = plat::Dialogs();
    if (message == plat::WM_INITDIALOG) {
        // lParam is the last argument of RunModal or CreateModeless, here a pointer to the
        // starting text, which must stay alive until this message has been handled.
        d.SetText(dialog, kEdit, reinterpret_cast<const char*>(lParam));
        for (const char* item : {"b", "c", "a"}) d.AddItem(dialog, kList, item);
        d.AddItem(dialog, kCombo, "20");
        d.AddItem(dialog, kCombo, "21");
        d.Select(dialog, kCombo, 1);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    // EndDialog's second argument becomes RunModal's result. With an empty edit nothing is called,
    // and the dialog stays open for another try.
    if (LoWord(wParam) == kOk && !d.GetText(dialog, kEdit).empty()) d.EndDialog(dialog, 1);
    if (LoWord(wParam) == IDCANCEL) d.EndDialog(dialog, 2);
    return 1;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        plat::SetDialogs(&host);
    }
    // host is a member and dies with the fixture, so the global pointer to it has to be withdrawn
    // here.
    void TearDown() override { plat::SetDialogs(nullptr); }
    plat::MemoryDialogs host;
};

TEST_F(DialogTest, PlayerInputNotifiesTheProcedureAndSettingDoesNot) {
    std::string name = Sjis("太郎");
    DialogHandle seen = plat::kNoDialog;
    // The script runs inside RunModal, which is why locals can be captured by reference. A failed
    // ASSERT leaves the lambda alone, not the test; the dialog would then still be open and end
    // with 2.
    host.QueueScript([&](plat::MemoryDialogs& h, DialogHandle dialog) {
        seen = dialog;
        // Set-up in WM_INITDIALOG sent no notifications.
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(h.GetText(dialog, kEdit), name);
        // The sorted list keeps its order by text; the combo kept its selection.
        EXPECT_EQ(h.ItemText(dialog, kList, 0), "a");
        EXPECT_EQ(h.ItemText(dialog, kList, 2), "c");
        EXPECT_EQ(h.Selection(dialog, kCombo), 1);
        h.SelectItem(dialog, kList, 1);
        h.SelectItem(dialog, kCombo, 0);
        h.Press(dialog, kCheck);
        EXPECT_TRUE(h.Checked(dialog, kCheck));
        h.Type(dialog, kEdit, "");
        h.Press(dialog, kOk);  // refused: empty
        EXPECT_TRUE(h.IsOpen(dialog));
        h.Enable(dialog, kOk, false);
        h.Press(dialog, kOk);  // disabled: no notification
        h.Enable(dialog, kOk, true);
        h.Type(dialog, kEdit, name.c_str());
        h.Press(dialog, kOk);
    });
    EXPECT_EQ(
        host.RunModal(kDialog, plat::kNoWindow, Procedure, reinterpret_cast<plat::LParam>(name.c_str())), 1);
    EXPECT_FALSE(host.IsOpen(seen));
    std::vector<std::pair<int, int>> commands;
    for (const Seen& s : g_seen)
        if (s.message == WM_COMMAND) commands.push_back({s.id, s.notification});
    // Seven commands: the refused press on the button is logged like the accepted one, while the
    // press made when it was disabled adds nothing. Were setting text or a selection to notify,
    // extra entries would stand at the front.
    std::vector<std::pair<int, int>> expected = {{kList, plat::LBN_SELCHANGE}, {kCombo, plat::CBN_SELCHANGE},
                                                 {kCheck, plat::BN_CLICKED},   {kEdit, plat::EN_CHANGE},
                                                 {kOk, plat::BN_CLICKED},      {kEdit, plat::EN_CHANGE},
                                                 {kOk, plat::BN_CLICKED}};
    EXPECT_EQ(commands, expected);
}

// No script is queued, so RunModal takes one turn and then sends IDCANCEL. Owner 7 must be handed
// to the turn once at the beginning and once at the end.
TEST_F(DialogTest, ADialogLeftOpenTakesItsCancelPath) {
    testing_support::TestModalTurn turn;
    host.SetModalTurn(&turn);
    EXPECT_EQ(host.RunModal(kDialog, 7, Procedure, reinterpret_cast<plat::LParam>("")), 2);
    EXPECT_EQ(turn.turns, 1);
    EXPECT_EQ(turn.begun, std::vector<plat::WindowHandle>{7});
    EXPECT_EQ(turn.ended, std::vector<plat::WindowHandle>{7});
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].id, IDCANCEL);
    // turn is destroyed before the fixture's host, so the host must let go of it first.
    host.SetModalTurn(nullptr);
}

// A program that is ending closes the dialog on its next turn, by the cancel path, and
// its owner is given back.
TEST_F(DialogTest, ATurnThatSaysTheProgramEndsClosesTheDialog) {
    bool ending = false;
    // The callable answers whether the program goes on; it reads ending by reference, so the
    // script can change the answer between two waits.
    testing_support::TestModalTurn turn([&] { return !ending; });
    host.SetModalTurn(&turn);
    host.QueueScript([&](plat::MemoryDialogs& h, DialogHandle dialog) {
        h.Wait(dialog);
        EXPECT_TRUE(h.IsOpen(dialog));
        ending = true;
        h.Wait(dialog);
        EXPECT_FALSE(h.IsOpen(dialog));
    });
    EXPECT_EQ(host.RunModal(kDialog, 7, Procedure, reinterpret_cast<plat::LParam>("x")), 2);
    // One turn is counted even with no script, as the test above shows, and the two waits add
    // theirs: 1 + 2 = 3.
    EXPECT_EQ(turn.turns, 3);
    EXPECT_EQ(turn.ended, std::vector<plat::WindowHandle>{7});
    host.SetModalTurn(nullptr);
}

TEST_F(DialogTest, WithoutADisplayModalDialogsCancelAndModelessOnesAreNotMade) {
    host.SetCanShow(false);
    // With "x" in the edit this press would give 1, so a result of 2 shows that the script was not
    // played.
    host.QueueScript([](plat::MemoryDialogs& h, DialogHandle dialog) { h.Press(dialog, kOk); });
    testing::internal::CaptureStderr();
    EXPECT_EQ(host.RunModal(kDialog, plat::kNoWindow, Procedure, reinterpret_cast<plat::LParam>("x")), 2);
    EXPECT_EQ(host.CreateModeless(kDialog, plat::kNoWindow, Procedure, 0), plat::kNoDialog);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("103 not shown (no display): cancelled"), std::string::npos) << err;
    // The line break right after the bracket tells the modeless note from the modal one, which
    // goes on with ": cancelled".
    EXPECT_NE(err.find("103 not shown (no display)\n"), std::string::npos) << err;
}

TEST_F(DialogTest, ANewDialogIsCentredOnItsOwnerOrTheWorkArea) {
    // Edges, not sizes: the owner is 900 - 100 = 800 wide and 650 - 50 = 600 high, and its own
    // corner is added to the centred offset.
    host.SetOwnerRect(7, plat::Rect{100, 50, 900, 650});
    host.SetWorkArea(plat::Rect{0, 0, 1000, 800});
    DialogHandle owned = host.CreateModeless(kDialog, 7, Procedure, reinterpret_cast<plat::LParam>(""));
    DialogHandle free =
        host.CreateModeless(kDialog, plat::kNoWindow, Procedure, reinterpret_cast<plat::LParam>(""));
    int w = 160 * plat::kDialogUnitPixels, h = 150 * plat::kDialogUnitPixels;
    plat::Rect a = host.DialogRect(owned), b = host.DialogRect(free);
    EXPECT_EQ(a.left, 100 + (800 - w) / 2);
    EXPECT_EQ(a.top, 50 + (600 - h) / 2);
    EXPECT_EQ(b.left, (1000 - w) / 2);
    EXPECT_EQ(b.Width(), w);
    // Modeless dialogs stay until they are ended.
    host.Cancel(owned);
    EXPECT_FALSE(host.IsOpen(owned));
    EXPECT_TRUE(host.IsOpen(free));
    // Both dialogs share id 103; the one still open is found. A closed handle keeps its id, while
    // a number that was never a handle gives 0.
    EXPECT_EQ(host.Newest(103), free);
    EXPECT_EQ(host.DialogId(owned), 103);
    EXPECT_EQ(host.DialogId(99), 0);
}

// The real host in a test run: the program is headless, so no GTK window appears.
TEST(RealDialogs, AHeadlessProgramTakesTheCancelPathAndSaysSo) {
    g_seen.clear();
    testing::internal::CaptureStderr();
    plat::LResult result =
        plat::GtkDialogs().RunModal(kDialog, plat::kNoWindow, Procedure, reinterpret_cast<plat::LParam>("x"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 2);
    EXPECT_FALSE(plat::GtkDialogs().CanShow());
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].message, plat::WM_INITDIALOG);
    EXPECT_EQ(g_seen[1].id, IDCANCEL);
    EXPECT_NE(err.find("not shown (no display)"), std::string::npos);
}

// GTK and what it links cost megabytes and start-up time; a program that shows no dialog,
// or cannot (headless), must never map them. Each test runs in a process of its own.
TEST(RealDialogs, AHeadlessProgramNeverLoadsGtk) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::GtkDialogs().CanShow());
    plat::Dialogs().Pump();
    plat::GtkDialogs().RunModal(kDialog, plat::kNoWindow, Procedure, 0);
    EXPECT_EQ(plat::GtkDialogs().CreateModeless(kDialog, plat::kNoWindow, Procedure, 0), plat::kNoDialog);
    std::string chosen;
    EXPECT_FALSE(plat::FolderBrowsers().Browse(plat::kNoWindow, "t", "", &chosen));
    testing::internal::GetCapturedStderr();
    // Linux lists the files mapped into the process here, so a loaded library shows up by its
    // path.
    std::ifstream maps("/proc/self/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    // An unreadable list would let both searches below pass without having checked anything.
    ASSERT_FALSE(mapped.empty());
    EXPECT_EQ(mapped.find("libgtk-3"), std::string::npos);
    EXPECT_EQ(mapped.find("belmoran_gtk"), std::string::npos);
}

TEST(RealDialogs, AMissingOrDamagedModuleIsNamedWithWhereItWasLooked) {
    struct Case {
        const char* name;
        const char* moduleBytes;  // null: no file
        const char* says;
    };
    const Case cases[] = {
        {"missing", nullptr, "belmoran_gtk.so not found in "},
        {"damaged", "not a shared object", "belmoran_gtk.so not loaded from "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first folder has no module in either case, so the damaged one is reached by
        // searching on into the second.
        testing_support::TempDir empty, folder;
        if (c.moduleBytes) std::ofstream(folder.File("belmoran_gtk.so")) << c.moduleBytes;
        std::string error;
        EXPECT_FALSE(plat::LoadGtkModule({empty.Path(), folder.Path()}, &error));
        EXPECT_EQ(error.find(c.says), 0u) << error;
        EXPECT_NE(error.find(empty.Path() + ", " + folder.Path()), std::string::npos) << error;
        if (c.moduleBytes) {
            EXPECT_NE(error.find(folder.File("belmoran_gtk.so")), std::string::npos) << error;
        }
    }
    // Nothing was loaded: dialogs still take the no-display path.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::GtkDialogs().CanShow());
    testing::internal::GetCapturedStderr();
}

// GTK is not loaded to learn that it has no display to open.
TEST(RealDialogs, GtkIsLoadedOnlyWhereOneOfItsBackendsHasADisplay) {
    testing_support::TempDir runtime;
    // An empty ordinary file is enough: connecting to it would fail, yet the rows that name it
    // expect true, so the name alone counts.
    std::ofstream(runtime.File("wayland-1")) << "";
    struct Case {
        const char* backend;  // GDK_BACKEND; null: unset
        const char* display;  // DISPLAY
        const char* wayland;  // WAYLAND_DISPLAY
        bool may;
    };
    const Case cases[] = {
        {"wayland", ":1", "bench-none", false},     // X is there, but GTK is told not to use it
        {"wayland", nullptr, "wayland-1", true},    // the socket is in the runtime folder
        {"x11", ":1", nullptr, true},               // an X display
        {"x11", "", "wayland-1", false},            // an empty DISPLAY names none
        {"wayland,x11", ":1", "bench-none", true},  // the second backend has one
        {nullptr, nullptr, nullptr, false},         // wayland-0 is not in the runtime folder
        {nullptr, ":0", nullptr, true},             // unset: every backend
        {"", nullptr, "wayland-1", true},           // empty: as unset
        {"broadway", nullptr, nullptr, true},       // not ours to judge
    };
    const char* names[] = {"GDK_BACKEND", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"};
    // The flag keeps unset apart from empty, which are different settings to restore; the text is
    // copied because a later setenv may invalidate getenv's pointer.
    std::vector<std::pair<bool, std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.emplace_back(value != nullptr, value ? value : "");
    }
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    // Stays the same for all rows, so a wayland name is looked up in the temporary folder and not
    // in that of the session running the tests.
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.backend ? c.backend : "(unset)") + " " + (c.display ? c.display : "-") +
                     " " + (c.wayland ? c.wayland : "-"));
        set("GDK_BACKEND", c.backend);
        set("DISPLAY", c.display);
        set("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(plat::GtkMayFindDisplay(), c.may);
    }
    // EXPECT lets the loop run on after a failed row, so the old values are still put back,
    // XDG_RUNTIME_DIR among them.
    for (std::size_t i = 0; i < saved.size(); ++i)
        set(names[i], saved[i].first ? saved[i].second.c_str() : nullptr);
}

}  // namespace

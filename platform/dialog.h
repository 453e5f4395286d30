#pragma once
// Dialogs built from our own template tables: one small table of controls per dialog,
// addressed by control id, texts in CP932. The real host builds GTK3 windows; the test
// host keeps the controls in memory and lets a test type, select and press.
// A dialog procedure sees WM_INITDIALOG (lParam: the caller's parameter) and WM_COMMAND
// (low word: control id, high word: notification), as the engine's dialog code expects.
// All functions and methods: main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/types.h"

namespace plat {

using DialogHandle = std::uintptr_t;
constexpr DialogHandle kNoDialog = 0;

constexpr std::uint32_t WM_INITDIALOG = 0x0110;
// Notifications in the high word of WM_COMMAND's wParam.
constexpr std::uint16_t BN_CLICKED = 0;
constexpr std::uint16_t LBN_SELCHANGE = 1;
constexpr std::uint16_t CBN_SELCHANGE = 1;
constexpr std::uint16_t EN_CHANGE = 0x0300;

// Asked by the host before a dialog is first shown, once for each static text, group,
// read-only edit and check box: wParam the control id, lParam a ControlStyle* that the
// procedure fills. A nonzero answer makes the host draw the control so; 0 keeps its own.
constexpr std::uint32_t WM_CTLCOLORSTATIC = 0x0138;

constexpr std::uint32_t Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return (static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(green) << 8) | blue;
}

struct ControlStyle {
    bool hasText = false;  // text colour, 0xRRGGBB
    std::uint32_t text = 0;
    bool hasBackground = false;
    std::uint32_t background = 0;
    int fontPixels = 0;  // 0: the dialog's own size
    bool bold = false;
};

enum class ControlKind : std::uint8_t {
    Static,
    Group,
    Edit,
    ReadOnlyEdit,
    List,
    SortedList,
    Combo,
    Check,
    Button,
    DefaultButton,  // pressed by Enter
    Progress,
};

struct DialogControl {
    int id;  // -1 for statics nobody addresses
    ControlKind kind;
    int x, y, width, height;  // dialog units
    const char* text;         // CP932, may be null
};

struct DialogTemplate {
    int id;             // the resource id
    const char* title;  // CP932
    int width, height;  // dialog units
    std::span<const DialogControl> controls;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

using DialogProcedure = LResult (*)(DialogHandle dialog, std::uint32_t message, WParam wParam, LParam lParam);

constexpr WParam MakeCommand(int id, std::uint16_t notification) {
    return static_cast<WParam>(static_cast<std::uint16_t>(id)) | (static_cast<WParam>(notification) << 16);
}

// What a modal dialog's own loop runs for the program while the dialog is up. Main
// thread only.
class ModalTurn {
public:
    virtual ~ModalTurn() = default;
    // Before the dialog shows and after it has closed; owner may be kNoWindow. In between
    // the owner takes no input, as a disabled owner.
    virtual void Begin(WindowHandle owner) = 0;
    virtual void End(WindowHandle owner) = 0;
    // Between the dialog's events: the program's windows are served (painted). False when
    // the program is ending: the dialog then takes its cancel path at once.
    virtual bool Turn() = 0;
};

class DialogHost {
public:
    virtual ~DialogHost() = default;

    // False where no dialog can be shown (no display, or the program runs headless).
    virtual bool CanShow() = 0;
    // Runs until EndDialog and returns its result. A new dialog is centred on its owner
    // (the work area when there is none) before WM_INITDIALOG, which may move it; it is
    // kept above its owner and takes the keyboard. Where no dialog can be shown the
    // procedure still gets WM_INITDIALOG and then IDCANCEL, and stderr says so.
    virtual LResult RunModal(const DialogTemplate& dialog, WindowHandle owner, DialogProcedure procedure,
                             LParam parameter) = 0;
    // Shows the dialog and returns at once; kNoDialog (and a line on stderr) where none
    // can be shown.
    virtual DialogHandle CreateModeless(const DialogTemplate& dialog, WindowHandle owner,
                                        DialogProcedure procedure, LParam parameter) = 0;
    // One turn of the main loop: serves modeless dialogs without blocking.
    virtual void Pump() = 0;
    // What modal dialogs run while they are up (null: nothing; the dialog's loop then
    // serves only dialogs). The turn outlives its use.
    virtual void SetModalTurn(ModalTurn* turn) = 0;
    // Ends a modal dialog with its result; destroys a modeless one.
    virtual void EndDialog(DialogHandle dialog, LResult result) = 0;
    virtual bool IsOpen(DialogHandle dialog) = 0;
    // The template (resource) id the dialog was made from; 0 for an unknown dialog.
    virtual int DialogId(DialogHandle dialog) = 0;

    // Controls. Setting a control never notifies the procedure; only the player does.
    // Unknown dialogs and ids are ignored (text "", selection -1).
    virtual void SetCaption(DialogHandle dialog, const char* text) = 0;
    virtual void SetText(DialogHandle dialog, int id, const char* text) = 0;
    virtual std::string GetText(DialogHandle dialog, int id) = 0;
    virtual void AddItem(DialogHandle dialog, int id, const char* text) = 0;
    virtual void ClearItems(DialogHandle dialog, int id) = 0;
    virtual int ItemCount(DialogHandle dialog, int id) = 0;
    virtual std::string ItemText(DialogHandle dialog, int id, int index) = 0;
    virtual int Selection(DialogHandle dialog, int id) = 0;
    virtual void Select(DialogHandle dialog, int id, int index) = 0;
    virtual void SetChecked(DialogHandle dialog, int id, bool checked) = 0;
    virtual bool Checked(DialogHandle dialog, int id) = 0;
    virtual void Enable(DialogHandle dialog, int id, bool enabled) = 0;
    virtual bool Enabled(DialogHandle dialog, int id) = 0;
    virtual void SetProgressRange(DialogHandle dialog, int id, int low, int high) = 0;
    virtual void SetProgressPosition(DialogHandle dialog, int id, int position) = 0;
    virtual int ProgressPosition(DialogHandle dialog, int id) = 0;

    // Places in screen pixels.
    virtual Rect DialogRect(DialogHandle dialog) = 0;
    virtual void MoveDialog(DialogHandle dialog, int x, int y) = 0;
    // The owner window's outer rectangle; the work area for kNoWindow.
    virtual Rect OwnerRect(WindowHandle owner) = 0;
    virtual Rect WorkArea() = 0;
};

DialogHost& Dialogs();
void SetDialogs(DialogHost* host);

// Dialog units to pixels, for the real and the test host alike.
constexpr int kDialogUnitPixels = 2;

// The controls of one dialog kept in memory: the test host's dialogs, and the real
// host's where no dialog can be shown.
class MemoryDialogs : public DialogHost {
public:
    struct Control {
        ControlKind kind = ControlKind::Static;
        std::string text;
        std::vector<std::string> items;
        int selection = -1;
        bool checked = false;
        bool enabled = true;
        int low = 0, high = 100, position = 0;
    };
    struct Dialog {
        int templateId = 0;
        bool modal = false;
        bool open = true;
        LResult result = 0;
        DialogProcedure procedure = nullptr;
        std::string caption;
        Rect rect;
        std::map<int, Control> controls;
    };
    // What a modal dialog does between WM_INITDIALOG and its end. Without one, or when
    // the script leaves it open, it is cancelled.
    using Script = std::function<void(MemoryDialogs& host, DialogHandle dialog)>;

    bool CanShow() override { return m_canShow; }
    LResult RunModal(const DialogTemplate& dialog, WindowHandle owner, DialogProcedure procedure,
                     LParam parameter) override;
    DialogHandle CreateModeless(const DialogTemplate& dialog, WindowHandle owner, DialogProcedure procedure,
                                LParam parameter) override;
    void Pump() override {}
    // Begins and ends around each modal dialog and turns once while it is open, before
    // its script.
    void SetModalTurn(ModalTurn* turn) override { m_modalTurn = turn; }
    void EndDialog(DialogHandle dialog, LResult result) override;
    bool IsOpen(DialogHandle dialog) override;
    int DialogId(DialogHandle dialog) override;

    void SetCaption(DialogHandle dialog, const char* text) override;
    void SetText(DialogHandle dialog, int id, const char* text) override;
    std::string GetText(DialogHandle dialog, int id) override;
    void AddItem(DialogHandle dialog, int id, const char* text) override;
    void ClearItems(DialogHandle dialog, int id) override;
    int ItemCount(DialogHandle dialog, int id) override;
    std::string ItemText(DialogHandle dialog, int id, int index) override;
    int Selection(DialogHandle dialog, int id) override;
    void Select(DialogHandle dialog, int id, int index) override;
    void SetChecked(DialogHandle dialog, int id, bool checked) override;
    bool Checked(DialogHandle dialog, int id) override;
    void Enable(DialogHandle dialog, int id, bool enabled) override;
    bool Enabled(DialogHandle dialog, int id) override;
    void SetProgressRange(DialogHandle dialog, int id, int low, int high) override;
    void SetProgressPosition(DialogHandle dialog, int id, int position) override;
    int ProgressPosition(DialogHandle dialog, int id) override;
    Rect DialogRect(DialogHandle dialog) override;
    void MoveDialog(DialogHandle dialog, int x, int y) override;
    Rect OwnerRect(WindowHandle owner) override;
    Rect WorkArea() override { return m_workArea; }

    // The player's actions: each notifies the procedure as the real controls would.
    // Disabled controls take no input.
    void Type(DialogHandle dialog, int id, const char* text);
    void SelectItem(DialogHandle dialog, int id, int index);
    void Press(DialogHandle dialog, int id);  // a check box toggles first
    void Cancel(DialogHandle dialog) { Press(dialog, 2); }
    // The player looks at the open modal dialog and does nothing: its loop takes one
    // turn, which closes it by its cancel path when the program is ending.
    void Wait(DialogHandle dialog);

    // Test set-up.
    void QueueScript(Script script) { m_scripts.push_back(std::move(script)); }
    void SetCanShow(bool canShow) { m_canShow = canShow; }
    void SetWorkArea(Rect area) { m_workArea = area; }
    void SetOwnerRect(WindowHandle owner, Rect rect) { m_owners[owner] = rect; }

    // How the procedure asks the control to be drawn (a default style when it does not
    // answer), as the real host asks it before showing the dialog.
    ControlStyle StyleOf(DialogHandle dialog, int id);

    // Every dialog opened, in order; the newest open dialog of a template.
    const std::vector<DialogHandle>& Opened() const { return m_opened; }
    const Dialog* Find(DialogHandle dialog) const;
    DialogHandle Newest(int templateId) const;

private:
    Control* ControlOf(DialogHandle dialog, int id);
    DialogHandle Open(const DialogTemplate& dialog, WindowHandle owner, DialogProcedure procedure,
                      bool modal);
    void Send(DialogHandle dialog, int id, std::uint16_t notification);
    // The cancel path: IDCANCEL to the procedure, then closed if it is still open.
    void Close(DialogHandle dialog);

    std::map<DialogHandle, std::unique_ptr<Dialog>> m_dialogs;
    std::vector<DialogHandle> m_opened;
    std::vector<Script> m_scripts;
    ModalTurn* m_modalTurn = nullptr;
    std::map<WindowHandle, Rect> m_owners;
    Rect m_workArea{0, 0, 1920, 1080};
    DialogHandle m_next = 1;
    bool m_canShow = true;
};

// A control of a shown dialog as it is laid out and drawn, in pixels of the dialog's
// client area.
struct PlacedControl {
    ControlKind kind = ControlKind::Static;
    Rect rect;
    // Statics: the lines their text is drawn in and the extent of the drawn text.
    int lines = 0;
    Rect text;
};
struct DialogLayout {
    Rect client;
    std::vector<PlacedControl> controls;  // in the template's order
};

// The real host behind Dialogs(); tests that need a real X server reach it here. Its
// GTK module is loaded by the first dialog (or CanShow) of a program that has a display.
class GtkDialogHost : public DialogHost {
public:
    // Clicks a button or check box as the player would (the widget's own signal).
    virtual void Click(DialogHandle dialog, int id) = 0;
    // Called once each dialog is shown and the loop serves it (for the X-server test).
    virtual void SetShownHook(std::function<void(DialogHandle dialog)> hook) = 0;
    virtual bool IsMapped(DialogHandle dialog) = 0;
    // The dialog's window has the keyboard: keys the player presses go to it.
    virtual bool HasKeyboard(DialogHandle dialog) = 0;
    // Empty for a dialog not shown.
    virtual DialogLayout Layout(DialogHandle dialog) = 0;
};
GtkDialogHost& GtkDialogs();
// Loads the GTK module from the first of the folders that holds one that loads, and
// makes it the host behind GtkDialogs(); false with the places and reasons in *error.
bool LoadGtkModule(const std::vector<std::string>& folders, std::string* error);
// GTK's own choice of display told before loading it (GDK_BACKEND, DISPLAY, the Wayland
// socket): false only where none of the backends it would try has a display to open. A
// backend this cannot judge counts as one.
bool GtkMayFindDisplay();

}  // namespace plat

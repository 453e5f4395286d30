/*
 * Routes message boxes to a replaceable host, made on first use, and offers two further ways to
 * answer one: a box laid out as a dialog, and a scripted host for tests. All of them take the same
 * type bits and return the same button ids. BoxButtons, DefaultAnswer and EscapeAnswer each switch
 * on the button part of the type, so a new button set has to be added to all three.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace plat {

MessageBoxHost* NewSdlMessageBoxes();  // sdl/sdl_message_box.cpp

namespace {
MessageBoxHost* g_host = nullptr;
}

MessageBoxHost& MessageBoxes() {
    // A host set beforehand keeps the SDL one from being made; setting null makes the next call
    // build a new one.
    if (!g_host) g_host = NewSdlMessageBoxes();
    return *g_host;
}

void SetMessageBoxes(MessageBoxHost* host) { g_host = host; }

int MessageBox(WindowHandle owner, const char* text, const char* caption, std::uint32_t type) {
    // Hosts reached this way get empty strings in place of null.
    return MessageBoxes().Show(owner, text ? text : "", caption ? caption : "", type);
}

namespace {

struct BoxButton {
    int id;
    const char* label;  // CP932
};

std::vector<BoxButton> BoxButtons(std::uint32_t type) {
    // Static because the buttons keep bare pointers into these strings, which must stay valid
    // while the dialog runs.
    static const std::string yes = Utf8ToCp932("はい"), no = Utf8ToCp932("いいえ"),
                             cancel = Utf8ToCp932("キャンセル");
    // The low four bits pick the buttons: MB_YESNO with MB_ICONERROR is 0x14, and the mask leaves
    // 4. Unlisted values get a single OK.
    switch (type & 0xF) {
        case MB_YESNO:
            return {{IDYES, yes.c_str()}, {IDNO, no.c_str()}};
        case MB_YESNOCANCEL:
            return {{IDYES, yes.c_str()}, {IDNO, no.c_str()}, {IDCANCEL, cancel.c_str()}};
        case MB_OKCANCEL:
            return {{IDOK, "OK"}, {IDCANCEL, cancel.c_str()}};
        default:
            return {{IDOK, "OK"}};
    }
}

LResult BoxProcedure(DialogHandle dialog, std::uint32_t message, WParam wParam, LParam) {
    // The low word of wParam is the pressed button's id, which becomes the result of RunModal.
    if (message == WM_COMMAND) Dialogs().EndDialog(dialog, LoWord(wParam));
    return 1;
}

}  // namespace

int ShowBoxAsDialog(WindowHandle owner, const char* text, const char* caption, std::uint32_t type) {
    constexpr int kWidth = 240, kButtonWidth = 56, kButtonHeight = 14, kGap = 6, kLineHeight = 10;
    constexpr int kCharsPerLine = 40;  // full-width characters of 12 units in the text's width
    // Wide enough for the text's lines; the label wraps longer ones.
    int lines = 0;
    const std::string utf8 = Cp932ToUtf8(text ? text : "");
    std::size_t start = 0;
    // Using <= counts the empty line after a final line break, and gives empty text one line. The
    // loop ends because start then passes the size.
    while (start <= utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string::npos) end = utf8.size();
        const std::size_t chars = (end - start) / 3 + 1;  // Japanese text is 3 bytes a character
        // Rounds up: 50 Japanese characters are 150 bytes, so chars is 51 and (51 + 39) / 40 gives
        // 2 lines.
        lines += static_cast<int>((chars + kCharsPerLine - 1) / kCharsPerLine);
        start = end + 1;
    }
    if (lines < 1) lines = 1;
    const int textHeight = lines * kLineHeight;
    const int height = kGap + textHeight + kGap + kButtonHeight + kGap;
    const std::vector<BoxButton> buttons = BoxButtons(type);
    std::vector<DialogControl> controls;
    controls.push_back({-1, ControlKind::Static, kGap, kGap, kWidth - 2 * kGap, textHeight, text});
    // Aligns the row to the right; the last kGap cancels the gap after the final button. Two
    // buttons start at 116 and 178, and the second ends at 234, one gap from the edge.
    int x = kWidth - kGap - static_cast<int>(buttons.size()) * (kButtonWidth + kGap) + kGap;
    for (std::size_t i = 0; i < buttons.size(); ++i, x += kButtonWidth + kGap)
        controls.push_back({buttons[i].id, i == 0 ? ControlKind::DefaultButton : ControlKind::Button, x,
                            height - kGap - kButtonHeight, kButtonWidth, kButtonHeight, buttons[i].label});
    const DialogTemplate dialog{0, caption, kWidth, height, controls};
    const auto answer = static_cast<int>(Dialogs().RunModal(dialog, owner, BoxProcedure, 0));
    // Only the id of a button this box has counts as an answer. An IDCANCEL from a Yes/No box
    // therefore becomes IDNO below.
    for (const BoxButton& b : buttons)
        if (b.id == answer) return answer;
    // Closed by its window button or Escape.
    return EscapeAnswer(type);
}

// Has to agree with the first entry of BoxButtons for each type.
int DefaultAnswer(std::uint32_t type) {
    switch (type & 0xF) {
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return IDYES;
        default:
            return IDOK;
    }
}

int EscapeAnswer(std::uint32_t type) {
    switch (type & 0xF) {
        case MB_YESNO:
            return IDNO;
        case MB_YESNOCANCEL:
        case MB_OKCANCEL:
            return IDCANCEL;
        default:
            return IDOK;
    }
}

int ScriptedMessageBoxes::Show(WindowHandle owner, const char* text, const char* caption, std::uint32_t type) {
    m_records.push_back(Record{text ? text : "", caption ? caption : "", type, owner});
    std::fprintf(stderr, "[message box] %s: %s\n", Cp932ToUtf8(caption ? caption : "").c_str(),
                 Cp932ToUtf8(text ? text : "").c_str());
    // The box is recorded and printed before the script is consulted, so unscripted boxes are
    // logged too.
    if (m_answers.empty()) return DefaultAnswer(type);
    int id = m_answers.front();
    m_answers.erase(m_answers.begin());
    // A scripted id is returned as given, without a check that the box has that button.
    return id == kClosed ? EscapeAnswer(type) : id;
}

}  // namespace plat

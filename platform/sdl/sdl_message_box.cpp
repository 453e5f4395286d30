#include <cstdio>
#include <vector>

#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/sdl/sdl_sys.h"
#include "platform/sdl/sdl_video.h"
#include "platform/text.h"

namespace plat {
namespace {

class SdlMessageBoxes : public MessageBoxHost {
public:
    int Show(WindowHandle owner, const char* text, const char* caption, std::uint32_t type) override {
        std::string utf8Text = Cp932ToUtf8(text);
        std::string utf8Caption = Cp932ToUtf8(caption);
        std::fprintf(stderr, "[message box] %s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
        // Where dialogs can be shown the box is one: centred over and kept above the game's
        // window, which is painted and takes no input meanwhile, and closed when the
        // program is ending. SDL's box runs a loop of its own that serves none of that, and
        // its X11 form cannot draw Japanese.
        if (Dialogs().CanShow()) return ShowBoxAsDialog(owner, text, caption, type);

        std::vector<SDL_MessageBoxButtonData> buttons;
        switch (type & 0xF) {
            case MB_YESNO:
                buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "はい"},
                           {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "いいえ"}};
                break;
            case MB_YESNOCANCEL:
                buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "はい"},
                           {0, IDNO, "いいえ"},
                           {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "キャンセル"}};
                break;
            case MB_OKCANCEL:
                buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
                           {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "キャンセル"}};
                break;
            default:
                buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK,
                            "OK"}};
                break;
        }
        std::uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
        if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
        if ((type & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;

        SDL_MessageBoxData data{};
        data.flags = flags;
        data.window = SdlWindowOf(owner);
        data.title = utf8Caption.c_str();
        data.message = utf8Text.c_str();
        data.numbuttons = static_cast<int>(buttons.size());
        data.buttons = buttons.data();
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) != 0) {
            // No display to show it on: take the default button, as Return would.
            int answer = DefaultAnswer(type);
            std::fprintf(stderr, "[message box] not shown (%s); answered %d\n", SDL_GetError(), answer);
            return answer;
        }
        // Closed by its window button: the escape answer, never yes.
        return pressed < 0 ? EscapeAnswer(type) : pressed;
    }
};

}  // namespace

// The object is a function static in spite of the New in the name; callers must not delete it.
MessageBoxHost* NewSdlMessageBoxes() {
    static SdlMessageBoxes boxes;
    return &boxes;
}

}  // namespace plat

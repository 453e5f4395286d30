// Fuzz entry for the character viewer's definition: "_charaview" opened by the viewer
// over an Engine without a window (its buttons built from the file, pictures missing),
// every button pressed both ways and the held moves stepped, then every list stepped
// both ways through each character with the names and the composed picture name taken.
#include <cstddef>
#include <cstdint>

#include "engine/core/engine.h"
#include "fuzz/fuzz_support.h"
#include "screens/chara_view.h"
#include "screens/system_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput("script/_charaview.txt", data, size);
    // One Engine for the run, as in the configuration's entry.
    static Engine* engine = new Engine;
    Engine& e = *engine;
    if (!CharaViewScreen::Open(e)) return 0;
    for (std::uint32_t code = UI_CODE_CV_BACKGROUND; code <= UI_CODE_CV_EXPRESSION; code += 0x10) {
        if (code == UI_CODE_CV_END) continue;
        for (std::uint16_t group : {0, 1}) {
            CharaViewScreen::HandleButton(e, code, group);
            CharaViewScreen::StepView(e, 1);
        }
    }
    CharaViewData& d = e.m_charaView;
    char text[kCharaViewFileNameSize];
    for (std::int32_t c = 0; c < d.m_lists[CV_CHARACTER].m_count && c < 4; ++c) {
        for (int list = CV_BACKGROUND; list < kCharaViewLists; ++list)
            for (std::int32_t n : {1, 1, -1, 0}) {
                if (list == CV_POSE)
                    d.StepPose(n);
                else if (list != CV_CHARACTER)
                    d.Step(list, n);
                d.GetName(list, text, sizeof text);
                d.ComposeFileName(text, sizeof text);
            }
        d.StepCharacter(1);
    }
    CharaViewScreen::HandleButton(e, UI_CODE_CV_END, 0);
    SystemScreen::Close(e, &e.m_pages[EXTRA_PAGE]);
    return 0;
}

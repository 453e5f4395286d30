// Fuzz entry for the character viewer's definition: "_charaview" read into the viewer's
// lists, every list stepped both ways through each character, and the names and the
// composed picture name of every choice taken.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "screens/chara_view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* path = fuzz::WriteInput("script/_charaview.txt", data, size);
    static CharaViewData* view = new CharaViewData;
    CharaViewData& d = *view;
    d.Reset();
    d.m_ini.Open(path, 0);
    if (!d.LoadDefinitions()) return 0;
    d.LoadCharacter();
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
    return 0;
}

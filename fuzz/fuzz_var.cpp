// Fuzz entry for the gallery's name lists: "_var" read as the configuration reads it (its
// HCG and HSC sections); every listed name marked seen, asked after and, for every other
// one, cleared again (the percentage must stay within 0 to 100); the percentage of CGs seen; then a gallery
// over an Engine without a window whose items name those CGs and scenes (a CG group of them all, and each
// kind of scene item for the first scenes), its CG view shown to the end, and the page closed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/engine.h"
#include "fuzz/fuzz_support.h"
#include "screens/gallery_screen.h"
#include "screens/system_screen.h"

namespace {

constexpr int kMostNames = 300;
constexpr std::size_t kMostGroupText = 1000;
constexpr int kMostScenes = 4;

// Each name of the list marked and asked after; the names joined by ",".
template <typename Set, typename Clear, typename Seen>
std::string Walk(const StringList& list, Set set, Clear clear, Seen seen) {
    std::string joined;
    for (int i = 0; i < list.m_count && i < kMostNames; ++i) {
        char name[1024];
        if (!list.Get(i, name, sizeof name)) continue;
        set(name);
        seen(name);
        if (i & 1) clear(name);
        if (joined.size() + std::strlen(name) + 1 < kMostGroupText)
            joined += (joined.empty() ? "" : ",") + std::string(name);
    }
    return joined;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput("script/_var.txt", data, size);
    // One Engine for the run, as in the configuration's entry.
    static Engine* engine = new Engine;
    Engine& e = *engine;
    ScriptVariables& v = e.m_vars;
    v.FreeNameLists();
    v.LoadNameLists();
    std::memset(v.m_cgv, 0, sizeof v.m_cgv);
    std::memset(v.m_hsc, 0, sizeof v.m_hsc);
    const std::string cgs = Walk(
        v.m_hcgList, [&v](const char* n) { v.SetCgFlag(n); }, [&v](const char* n) { v.ClearCgFlag(n); },
        [&v](const char* n) { return v.IsCgSeen(n); });
    const std::string scenes = Walk(
        v.m_hscList, [&v](const char* n) { v.SetSceneFlag(n); }, [&v](const char* n) { v.ClearSceneFlag(n); },
        [&v](const char* n) { return v.IsSceneSeen(n); });
    const std::int32_t percent = v.CgPercent();
    if (percent < 0 || percent > 100) std::abort();

    // The gallery: the CG group, then four scene items for each of the first scenes.
    int sceneItems = 0;
    char scene[kMostScenes][64] = {};
    for (int i = 0; i < v.m_hscList.m_count && sceneItems < kMostScenes; ++i)
        if (v.m_hscList.Get(i, scene[sceneItems], sizeof scene[sceneItems])) ++sceneItems;
    const auto items = static_cast<std::uint16_t>(1 + 4 * sceneItems);
    GalleryScreen::Open(e, items, "bg", "normal", "hover", "pressed", "locked", "partial");
    const std::int32_t group = e.m_buttonList.InUse();
    GalleryScreen::AddItem(e, GALLERY_ITEM_CG_GROUP, 20, 20, 220, 170, cgs.c_str());
    for (int i = 0; i < sceneItems; ++i) {
        const std::string name = scene[i];
        const auto top = static_cast<std::int16_t>(200 + 40 * i);
        GalleryScreen::AddItem(e, GALLERY_ITEM_SCENE, 20, top, 100, top + 30, name.c_str());
        GalleryScreen::AddItem(e, GALLERY_ITEM_SCENE_HIDDEN, 120, top, 200, top + 30, name.c_str());
        GalleryScreen::AddItem(e, GALLERY_ITEM_SCENE_NAMED, 220, top, 300, top + 30,
                               (name + "," + name).c_str());
        GalleryScreen::AddItem(e, GALLERY_ITEM_SCENE_DESCRIBED, 320, top, 400, top + 30,
                               (name + "," + scenes.substr(0, 100)).c_str());
    }
    // The CG view, when the group got a button: every seen CG in turn.
    if (group < e.m_buttonList.InUse()) {
        GalleryScreen::OpenCgGroup(e, group);
        for (int i = 0; i < kMostNames + 2 && GalleryScreen::ShowNextCg(e); ++i) {
        }
    }
    SystemScreen::Close(e, &e.m_pages[EXTRA_PAGE]);
    return 0;
}

#pragma once
// The one object that holds the whole state of the game program. Members are held by
// value in a fixed order; the destructor releases them in reverse. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/frame_timer.h"
#include "engine/dialogs/name_dialog.h"
#include "engine/graphics/graphics_system.h"
#include "engine/input/input.h"
#include "engine/movie/windowed_movie_player.h"
#include "engine/resource/file_locator.h"
#include "engine/resource/ini_file.h"
#include "engine/shell/main_window.h"
#include "engine/sound/sound_manager.h"
#include "scenario/audio/chara_param_table.h"
#include "scenario/audio/sound_channel.h"
#include "scenario/effects/calendar.h"
#include "scenario/effects/screen_effect.h"
#include "scenario/effects/screen_transition.h"
#include "scenario/effects/wait_controller.h"
#include "scenario/message/backlog.h"
#include "scenario/message/confirm_box.h"
#include "scenario/message/message_text_box.h"
#include "scenario/message/select_layout.h"
#include "scenario/save/save_slot_state.h"
#include "scenario/scene/button_list.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/script/file_macro.h"
#include "scenario/script/script_program.h"
#include "scenario/script/script_variables.h"
#include "screens/button_menu.h"
#include "screens/chara_view.h"
#include "screens/gallery_screen.h"
#include "screens/photo_index.h"
#include "screens/ring_select.h"
#include "screens/save_screen.h"
#include "screens/system_screen.h"

struct DisplaySize {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    bool Empty() const { return width == 0 || height == 0; }
};

struct FoundDisplayMode {
    std::uint32_t found = 0;
    DisplaySize size;
};

// Mode word values.
constexpr std::uint16_t MODE_GAME = 0x10;
constexpr std::uint16_t MODE_MINIGAME = 0xF10;
constexpr std::uint16_t MODE_DISPLAY_TEST = 0xFFF0;

class Engine {
public:
    Engine();
    virtual ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    std::uint32_t Init(std::uintptr_t instance);
    std::uint32_t Frame();
    std::uint32_t Shutdown();
    std::uint32_t CreateMainWindow(std::uint32_t screenMode, std::uint32_t create, std::uint32_t force);
    std::uint32_t ChangeScreenMode(std::uint32_t wide, std::uint32_t sizeIndex);
    float AdjustWideY(float y) const;
    std::uint32_t LoadConfig();
    void ApplyDisplayOptions();
    // The display options and the window size list of the display dialogs
    // (engine/dialogs/display_options.cpp).
    void StoreDisplayOptions();
    void GetDisplayOptions(std::int32_t* outDraw, std::int32_t* outCapture, std::int32_t* outThumb,
                           std::int32_t* outScaling, std::int32_t* outFullType,
                           std::int32_t* outShowAtStart) const;
    // Each value inside its range is applied at once; any other leaves the option.
    void SetDisplayOptions(std::int32_t draw, std::int32_t capture, std::int32_t thumb, std::int32_t scaling,
                           std::int32_t fullType, std::int32_t showAtStart);
    // The index of the current size in the list, or -1.
    std::int32_t BuildResolutionList(std::uint32_t* outCount, std::vector<std::string>* outTexts) const;
    void ChangeWindowSizeFromList(std::uint32_t listIndex);
    void SetDefaultCustomLines();
    // Whether the next command joins the picture batch (1); else the batch yields with
    // the picture-batch-pending flag set (scenario/script/picture_commands.cpp).
    std::uint32_t CheckPictureBatch(std::uint32_t command);

    // Music, voices and effects through the six sound channels (scenario/audio/
    // engine_sound.cpp). 1 when something was started or done, 0 on failure. A sound the
    // game asked for that is not found is named on stderr; a caller that only tries a
    // name (a screen's or a button's own sound) passes LOOKUP_TRY.
    std::uint32_t InitBgmChannel(std::uint32_t setVolume);
    std::uint32_t PlayBgm(const char* name, std::uint32_t fadeMs, std::int32_t percent);
    std::uint32_t StopBgm();
    std::uint32_t FadeOutBgm(std::uint32_t ms);
    std::uint32_t PlayVoice(const char* name, std::uint32_t systemSound, std::uint32_t loop,
                            std::uint32_t report = LOOKUP_NAMED);
    std::uint32_t StopVoice();
    std::uint32_t StopVoiceNow();
    std::uint32_t PlaySound(int channel, const char* name, std::uint32_t fadeMs, std::int32_t percent,
                            std::uint16_t mode, std::uint32_t alt, std::uint32_t report = LOOKUP_NAMED);
    std::uint32_t PlaySoundRandom(int channel, const char* list, std::uint32_t parse);
    std::uint32_t StopSound(int channel);
    std::uint32_t CheckSeCategory(const char* name, std::uint32_t* outCategory) const;
    std::uint32_t IsSoundCategoryOn(int channel) const;
    std::uint32_t UpdateSound();
    // The settings of sound group g (0 music, 1 voice, 2 effects with the system effects,
    // 3 the second effects); a group outside 0..3 changes nothing.
    void SetDefaultSoundVolume(int group, std::int32_t percent);
    void SetSoundGroupOn(int group, std::uint32_t on);
    void SetSoundGroupVolume(int group, std::int32_t percent);
    // The current voice's buffer at its speaker's volume, when the speaker's voice plays.
    void ApplyVoiceVolume();
    // Category 170 + g (0..5) on or off for the effects of channels 3 and 4.
    void SetSeCategoryOn(int group, std::uint32_t on);

    // Movie commands (scenario/scene/movie_commands.cpp).
    std::uint32_t PlayMovie(const char* name, std::uint32_t kind, std::uint32_t index);
    void UpdateMovie(std::uint32_t advance);
    std::uint32_t PlayLayerMovie(int layer, const char* name, const char* secondName, std::uint32_t loop,
                                 std::int32_t x, std::int32_t y);
    std::uint32_t StopLayerMovie(int layer);

    // Flash and shake (scenario/effects/screen_effect.cpp): 1 when started, 0 in skip mode.
    std::uint32_t Flash(std::uint32_t additive, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                        std::uint32_t fadeIn, std::uint32_t hold, std::uint32_t fadeOut);
    std::uint32_t Shake(std::uint32_t direction, std::uint32_t count);
    // Screen transitions (scenario/effects/screen_transition.cpp). StartTransition gives 0
    // whether or not the transition began; TickTransition sets up a begun one after the
    // script's run; DrawTransition draws the captured scene; LoadTransitionMask gives 1
    // when the rule mask was loaded.
    std::uint32_t StartTransition(std::uint32_t effect, std::uint32_t argument);
    std::uint32_t TickTransition();
    std::uint32_t DrawTransition();
    std::uint32_t LoadTransitionMask(const char* name);

    // The one wait (scenario/effects/wait_controller.cpp). StartWait replaces any running
    // wait; UpdateWait gives 1 while the wait goes on, 0 when none runs or it has just
    // ended; StartAutoWait gives 1 when auto mode's wait ended in this call.
    std::uint32_t StartWait(std::uint32_t kind, std::uint32_t parameter);
    std::uint32_t UpdateWait(std::uint32_t now, std::uint32_t advance);
    std::uint32_t StartAutoWait(std::uint32_t now, std::uint32_t advance);
    std::uint32_t CancelAutoWait(std::uint32_t endAutoMode);

    // The choice menu on page 2 (scenario/message/choice_menu.cpp): ShowChoices gives 0
    // when the menu opened (the script yields), 1 when no choice is shown; UpdateChoices
    // runs each frame in UI sub-mode 0x200 and gives 1.
    std::uint32_t ShowChoices(std::uint32_t count, const char* text, std::uint32_t filter);
    std::uint32_t UpdateChoices(std::uint32_t click);

    // The open system screen pages over the game screen (screens/system_screen.cpp). 1.
    std::uint32_t DrawSystemScreens();

    // The mini-game (screens/mini_game.cpp), in mode 0xF10. StartMiniGame reads the
    // section name from key line 4; 0 when no game could start (the mode is unchanged).
    // MiniGameFrame steps (step 1) and draws it; 0 when none runs or it has finished.
    std::uint32_t StartMiniGame();
    std::uint32_t MiniGameFrame(std::uint32_t step);
    std::uint32_t EndMiniGame();

    // The calendar and the gauge (scenario/effects/calendar.cpp). SetCalendar gives 1 when
    // the picture was loaded (no fade starts); Show and Hide use the frame time and give 1
    // when the fade started; SetEcstacyNavi gives 1 when a picture was loaded and its
    // fade-in asked for. The updates give 1 while a fade runs, the draws 1 when drawn.
    std::uint32_t SetCalendar(const char* name);
    std::uint32_t ShowCalendar();
    std::uint32_t HideCalendar();
    std::uint32_t UpdateCalendar(std::uint32_t now);
    std::uint32_t DrawCalendar();
    std::uint32_t SetEcstacyNavi(std::uint32_t value, const char* name);
    std::uint32_t UpdateEcstacyNavi(std::uint32_t now);
    std::uint32_t DrawEcstacyNavi();

    // 1. Instance handle given to Init.
    std::uintptr_t m_instance = 0;
    // 2. The game window.
    MainWindow m_window;
    // 3. Graphics system (device, textures, render targets, slots).
    GraphicsSystem m_graphics;
    // 4. Sound manager.
    SoundManager m_sound;
    // 5. Frame timer.
    FrameTimer m_frameTimer;
    // 6. Keyboard and mouse state.
    Input m_input;
    // 7. Four scene layers; the scenario shows layer 0.
    SceneLayer m_layers[kSceneLayers];

    // 8. Shell fields.
    Engine* m_self = nullptr;
    std::uint32_t m_running = 1;
    std::uint32_t m_closeRequested = 0;
    std::uint16_t m_mode = MODE_GAME;
    std::uint32_t m_frameTime = 0;
    std::uint32_t m_presentAfterDraw = 1;
    // 9. Game-state fields.
    std::uint16_t m_uiSubMode = 0x100;
    std::uint16_t m_pageWord = 1;
    // 1: a picture batch yielded; the script resumes when the scene is at rest.
    std::uint32_t m_pictureBatchPending = 0;
    // 10. Display options (from $sys[5]).
    std::uint32_t m_drawType = 0;
    std::uint32_t m_thumbnailCaptureType = 0;
    std::uint32_t m_windowScalingType = 0;
    // 11. Ten key lines.
    char m_keyLines[10][256] = {};
    // 12. Resource locator.
    FileLocator m_locator;
    // 13. The system configuration "_system".
    IniFile m_system;

    // 14. System settings block.
    char m_windowClassName[256] = {};
    char m_gameTitle[256] = {};
    char m_brandName[256] = {};
    DisplaySize m_gameSize{800, 600};
    DisplaySize m_normalBase{800, 600};
    DisplaySize m_wideBase{960, 540};
    DisplaySize m_normalSizes[5] = {{800, 600}, {1024, 768}, {1280, 960}, {0, 0}, {0, 0}};
    DisplaySize m_wideSizes[5] = {{960, 540}, {1024, 576}, {1280, 720}, {0, 0}, {0, 0}};
    FoundDisplayMode m_normalFullScreen;
    FoundDisplayMode m_wideFullScreen;
    std::uint16_t m_normalSizeCount = 0;
    std::uint32_t m_wideMode = 0;
    std::uint32_t m_resetDisplay = 0;
    std::int32_t m_drawOffsetX = 0;
    std::int32_t m_drawOffsetY = 0;
    std::uint32_t m_thumbnailWidth = 96;
    std::uint32_t m_thumbnailHeight = 72;
    float m_thumbnailScale = 0.13f;
    std::uint16_t m_clothesChange[2] = {};
    char m_clothesNames[10][8] = {};
    std::uint32_t m_zoom = 0;
    float m_zoomX = 1.0f;
    float m_zoomY = 1.0f;

    // 15. File macros.
    FileMacroList m_fileMacros;
    // 16-17. The current button list and its fields.
    ButtonList m_buttonList;
    // 18. Script variables and the settings bank.
    ScriptVariables m_vars;
    // 19. Six sound channels: music, voice, three effects, system effects.
    SoundChannel m_channels[kSoundChannels];
    // 20. Volumes of effect channels 2-4 while a voice sounds.
    VolumeSlot m_volumeSlots[kVolumeSlots];
    // 21. Message text box.
    MessageTextBox m_textBox;
    // 22. The loaded script.
    ScriptProgram m_script;
    // 23. The screen transition with its rule mask.
    ScreenTransition m_transition;
    // 24. Flash and shake.
    ScreenEffect m_effect;
    // 25. Choice layout.
    SelectLayout m_selectLayout;
    // 26. The ring select menu's state.
    RingData m_ring;
    // 27. Twelve system screen pages; page 1 is the message window's. Beside them the
    //     button menu's grid records 1 to 20, and whether their pictures wait to be laid
    //     over the background.
    SystemScreen m_pages[kSystemScreenPages];
    ButtonMenuGrid m_buttonMenuGrids[kButtonMenuGrids];
    std::uint32_t m_gridPicturesPending = 0;
    // 28. The last 32 messages shown, for the backlog screen.
    Backlog m_backlog;
    // 29. The save and load screens' slot lists.
    SlotLayout m_saveLayout;
    SlotLayout m_loadLayout;
    // 30. Save-slot fields kept in the system file.
    SaveSlotState m_saveSlots;
    // 31. The CG and scene gallery, and the record of a scene replayed from it.
    GalleryData m_gallery;
    // 32. The character viewer's lists and choices.
    CharaViewData m_charaView;
    // 33. Photo index.
    PhotoIndex m_photoIndex;
    // 34. The one running wait.
    WaitController m_wait;
    // 35. The yes/no question and the quick-save notice.
    ConfirmBox m_confirmBox;
    // 36. Character parameters.
    CharaParamTable m_charaParams;
    // 37. Calendar.
    Calendar m_calendar;
    // 38. Gauge.
    EcstacyNavi m_gauge;
    // 39. The full-screen movie player; while it plays the game screen does not draw.
    WindowedMoviePlayer m_moviePlayer;
    // 40. Name and key-line dialog data.
    NameDialog m_nameDialog;

private:
    DisplaySize ClampedWindowSize(bool wide);
};

// The program-wide Engine (the game's; tests set their own).
Engine* TheEngine();
void SetTheEngine(Engine* engine);

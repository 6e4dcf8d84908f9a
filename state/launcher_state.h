// The one process-wide launcher record and the shared enums. Every module
// reads and writes its fields; background threads touch only the atomics and
// the fields guarded by log_mutex / release_mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "config/button_map.h"
#include "config/mod_list.h"
#include "config/settings_file.h"
#include "disc/disc_verdict.h"
#include "process/child_process.h"
#include "process/launcher_mode.h"
#include "process/phone_check.h"

struct ImFont;
struct ID3D11Device;
struct ID3D11DeviceContext;
struct IDXGISwapChain;
struct ID3D11RenderTargetView;
struct ID3D11ShaderResourceView;

enum SetupState : int32_t {
    Idle = 0,
    Running = 1,
    Succeeded = 2,
    Failed = 3,
    Stopped = 4,  // the player stopped the build: nothing failed
};

// An environment variable as the automation reads it: set (possibly empty) or not.
struct OptionalText {
    bool set = false;
    std::string value;
};

// The pages, in the sidebar's order; ZB_LAUNCHER_PAGE names them by these
// numbers. The installers show Install in the place of Play.
enum class Page : int32_t { play = 0, graphics = 1, game = 2, mods = 3, controls = 4, about = 5, update = 6 };

// What the release check found out, for the Update page.
enum class ReleaseCheck : int32_t { not_asked, switched_off, checking, newest, newer, unreachable };

// Where the update is; the update run's report writes these numbers.
enum class UpdateState : int32_t { idle = 0, downloading = 1, applying = 2, applied = 3, failed = 4 };

struct LauncherState {
    // Identity and paths
    std::string launcher_version;
    LauncherMode mode = Launcher;
    std::string gpu_name;
    std::string feature_level;  // the Direct3D device's, "11_0" or "10_0"
    float ui_scale = 1.0f;
    float window_width = 0, window_height = 0;  // the client area, as last drawn

    // User interface
    Page page = Page::play;
    // A question the launcher asks before something it cannot undo.
    enum class Question { none, stop_build, quit_during_build };
    Question question = Question::none;
    std::string status_text;
    ImFont* font_regular = nullptr;
    ImFont* font_semibold = nullptr;
    ImFont* font_bold = nullptr;
    ImFont* font_subtitle = nullptr;
    bool fallback_fonts_in_use = false;  // DejaVu Sans in place of Segoe UI
    ID3D11ShaderResourceView* banner_texture = nullptr;
    int32_t banner_width = 0;
    int32_t banner_height = 0;
    // The banner is decoded while the first frame goes out: until then its
    // place is empty, then the picture (or the gradient in its place) fades
    // in from banner_arrived_at (ImGui's time; long ago: no fade).
    bool banner_pending = false;
    double banner_arrived_at = -1e9;

    // Folder facts
    bool game_built = false;
    bool disc_in_baserom = false;
    bool save_card_present = false;
    uint64_t save_card_size = 0;  // card_a.raw's size when present
    bool setup_script_present = false;
    std::wstring baserom_disc_path;

    // Setup inputs
    std::wstring disc_image_path;
    DiscCheck disc_check;      // the disc doctor's verdict on disc_image_path
    DiscCheck baserom_check;   // and on baserom_disc_path
    std::wstring sd_root;
    bool copy_disc_to_sd = true;
    bool install_on_phone = true;
    bool accept_android_license = false;
    bool home_icon = false;
    std::wstring prod_keys_path;
    bool use_own_icon = false;
    std::wstring icon_path;
    std::vector<std::wstring> sd_candidates;

    // Child processes and their outcome
    ChildProcess setup_process;
    ChildProcess game_process;
    ChildProcess phone_process;  // "adb devices" for the Android page
    PhoneCheck phone_check;
    std::atomic<int32_t> setup_state{Idle};
    bool game_was_running = false;
    bool setup_stop_asked = false;  // the player stopped the running build
    std::wstring build_disc_path;   // the disc image the running (or last) build started from
    std::vector<std::wstring> failed_build_discs;  // images whose last build failed (this session)
    double setup_started_at = 0;    // build_clock() when the build started
    OutputLog log;

    // Release check and update
    std::atomic<bool> release_check_done{true};
    std::atomic<ReleaseCheck> release_check{ReleaseCheck::not_asked};
    std::mutex release_mutex;
    std::string latest_version;  // these five under release_mutex
    std::string release_notes;
    std::string download_url;
    int64_t download_size = -1;   // the package's size in the release text, -1 unknown
    std::string download_sha256;  // its digest in the release text, empty when none
    bool download_digest_unreadable = false;  // a digest is given but is not sha256: and 64 hex digits
    std::string download_signature_url;       // the package's .minisig asset, empty when none
    std::atomic<UpdateState> update_state{UpdateState::idle};
    std::string update_message;
    bool went_back = false;        // the apply under way (or done) is "Go back", not an update
    std::string applied_version;   // what state 3 put in place
    std::string update_reason;  // why, for a failed download: shown under update_message and logged
    std::atomic<int64_t> download_bytes{0};
    std::atomic<int64_t> download_total{0};
    std::atomic<int32_t> download_cancel{0};

    // Game configuration
    GameSettings game_settings;
    std::vector<ModEntry> mod_list;
    std::string key_bindings[binding_row_count];
    std::string pad_bindings[binding_row_count];
    int32_t capture_row = -1;  // the binding box waiting for input, or -1
    bool capture_is_pad = false;
    double capture_started = 0.0;
    double capture_back_since = -1.0;  // the pad's back button went down during a pad capture
    bool settings_dirty = false;
    bool mods_dirty = false;
    bool controls_dirty = false;
    std::string backup_note;     // the last backup's outcome, for the Game page
    bool backup_failed = false;
    double last_save_time = 0.0;

    // Help: the log copied (for "Copied"), the last crash's notice
    double log_copied_at = -100.0;
    std::string problem_address;            // "Report a problem"'s address, shown once it was pressed
    double problem_address_copied_at = -100.0;
    bool crash_notice = false;  // a crash report waits in the support folder

    // Automation
    OptionalText shot_request;
    OptionalText test_request;
    OptionalText install_request;
    OptionalText update_test_request;
    int32_t frame_count = 0;
    int32_t crash_at_frame = 0;  // ZB_TEST_CRASH_AT_FRAME: crash on purpose at that frame
    int32_t crash_kind = 0;      // how: 0 access violation, 1 stack overflow, 2 uncaught C++ exception,
                                 // 3 an access violation and another fault while reporting it
    int32_t test_step = 0;
    int32_t install_step = 0;  // the install run: 0 not begun, 1 checking the disc, 2 building
    double test_play_time = 0.0;
    std::string test_log;
    bool update_test_started = false;
    bool update_test_reported = false;
    // Why the frame loop ended when no run ended it (empty otherwise).
    std::string loop_end_reason;
    int32_t result_code = 1;

    // Renderer
    ID3D11Device* d3d_device = nullptr;
    ID3D11DeviceContext* d3d_context = nullptr;
    IDXGISwapChain* swap_chain = nullptr;
    ID3D11RenderTargetView* render_target = nullptr;
};

extern LauncherState g_state;

// latest_version copied under release_mutex (empty: no newer release known).
std::string copy_latest_version();

// A child counts as running while it has a handle and has not finished.
bool setup_is_running();
bool game_is_running();
inline bool launcher_busy() { return setup_is_running() || game_is_running(); }
// A download or apply is under way: nothing may build or start the game.
inline bool update_in_progress() {
    UpdateState state = g_state.update_state.load();
    return state == UpdateState::downloading || state == UpdateState::applying;
}

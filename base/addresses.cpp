/*
 * Looks each address up in an environment variable or falls back to a built-in default; the three
 * page addresses are chained onto the web base, so overriding that one moves them all.
 */
#include "base/addresses.h"

#include "base/platform.h"

// A variable that is set but empty counts as unset.
static std::string setting(const char* variable, const char* fallback) {
    std::string value;
    return get_env(variable, &value) && !value.empty() ? value : std::string(fallback);
}

std::string release_web_base() { return setting("ZB_RELEASE_WEB", "https://github.com"); }
std::string release_api_host() { return setting("ZB_RELEASE_API_HOST", "api.github.com"); }
std::string project_page_url() { return release_web_base() + "/tarnwick/zarvel-brimlet-recomp"; }
std::string issues_page_url() { return project_page_url() + "/issues"; }
std::string latest_release_page_url() { return project_page_url() + "/releases/latest"; }
std::string android_license_url() {
    return setting("ZB_ANDROID_LICENSE_URL", "https://developer.android.com/studio/terms");
}

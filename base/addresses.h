// Addresses on the release host and elsewhere. Each is a setting: an
// environment variable overrides the default, so tests can use a local server.
#pragma once

#include <string>

std::string release_web_base();     // ZB_RELEASE_WEB, default "https://github.com"
std::string release_api_host();     // ZB_RELEASE_API_HOST, default "api.github.com"
std::string project_page_url();     // web base + "/tarnwick/zarvel-brimlet-recomp"
std::string issues_page_url();      // project page + "/issues"
std::string latest_release_page_url();  // project page + "/releases/latest"
std::string android_license_url();  // ZB_ANDROID_LICENSE_URL

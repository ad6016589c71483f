// The page `/redirect_otherapps` serves when no other-apps address is configured: the maker's apps
// and announcements from the house-ad list, as a small self-contained HTML page.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "storage/Store.h"

namespace pelluvia::server {

// Texts are escaped; pictures and links that are not http(s) are left out.
std::string RenderOtherAppsPage(const std::vector<HouseAd>& ads, bool japanese);
// `text` safe inside HTML text and double-quoted attributes.
std::string EscapeHtml(std::string_view text);
// True when the Accept-Language header puts Japanese first.
bool PrefersJapanese(std::string_view acceptLanguage);

}  // namespace pelluvia::server

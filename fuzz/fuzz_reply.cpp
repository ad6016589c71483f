// Any bytes as a server reply: the reply check, every record mapping and the escaping must return
// without a crash, a leak or undefined behaviour, and keep their few invariants.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rules/JsonRecords.h"
#include "rules/ReplyCheck.h"
#include "rules/UrlEscape.h"

using namespace pelluvia;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  IsJson("", body);
  if (IsJson("404 Not Found", body)) std::abort();  // an error text always fails the check

  auto list = ParseServerNoticeList(body);
  auto add = ParseDataTransferAddResult(body);
  auto get = ParseDataTransferGetResult(body);
  auto ad = ParseAdTypeData(body);
  auto houseAds = ParseHouseAdList(body);
  if (list && (add || get || ad)) std::abort();  // an array is never an object
  if (houseAds && (add || get || ad)) std::abort();

  std::string escaped = UrlEscape(body);
  if (escaped.find_first_of(" &=?#\"\\") != std::string::npos) std::abort();
  return 0;
}

// The records the maker's server sends, and their mapping from a reply body. The mapping is
// defensive: a body that is too big, too deep, not JSON, or not of the record's shape gives nullopt.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelluvia {

// A missing key (or a JSON null) leaves its field unset, which is not the empty string.
struct serverNoticeData {
  std::optional<std::string> id;
  std::optional<std::string> text;
  std::optional<std::string> link_url;
  std::optional<std::string> image_url;
};

// One of the maker's own announcements or games, as the house-ad list carries it.
struct HouseAdData {
  std::string id;
  std::string title;
  std::string text;
  std::string link_url;
  std::string image_url;  // empty: no picture
};

struct DataTransferAddResult {
  std::optional<std::string> title;
  std::optional<std::string> text;
  std::optional<std::string> code;
};

struct DataTransferGetResult {
  std::optional<std::string> date_text;
  std::optional<std::string> name;
};

// Built from a default record: an absent key keeps its default.
struct AdTypeData {
  std::string banner_type = "max";
  std::string inst_type = "max";
  std::string videoad_type = "max";
  std::string nativead_type = "imobile";
  std::string dialogad_type = "imobile";
};

inline constexpr size_t kMaxReplyBytes = 1 << 20;
inline constexpr int kMaxReplyDepth = 16;

// A JSON array of objects; other keys are ignored, every known key's value must be a string.
std::optional<std::vector<serverNoticeData>> ParseServerNoticeList(std::string_view body);
// A JSON array of objects, as the notices; an absent key reads as the empty string.
std::optional<std::vector<HouseAdData>> ParseHouseAdList(std::string_view body);
// A JSON object each.
std::optional<DataTransferAddResult> ParseDataTransferAddResult(std::string_view body);
std::optional<DataTransferGetResult> ParseDataTransferGetResult(std::string_view body);
std::optional<AdTypeData> ParseAdTypeData(std::string_view body);

}  // namespace pelluvia

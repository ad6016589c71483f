// Mapping server replies to records: good replies, and hostile ones that must map to nothing.
#include <gtest/gtest.h>

#include "rules/JsonRecords.h"
#include "rules/ReplyCheck.h"

namespace pelluvia {
namespace {

// Nested(3) gives "[[[]]]": exactly depth levels, the innermost array empty.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The fields are optionals. A missing key and a null both leave the field unset, while "" is kept
// as a value. The unknown key "extra" is skipped along with everything nested in it.
TEST(ServerNoticeList, MapsFieldsInOrderKeepingUnsetApartFromEmpty) {
  auto list = ParseServerNoticeList(
      R"([{"id":"n1","text":"line 1\nline 2","link_url":"https://example.org/a","image_url":"","extra":[1,{"x":2}]},
          {"id":"","text":"\u304a\u77e5\u3089\u305b"},
          {"text":"no id","id":null}])");
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 3u);
  const auto& a = (*list)[0];
  EXPECT_EQ(a.id, "n1");
  EXPECT_EQ(a.text, "line 1\nline 2");
  EXPECT_EQ(a.link_url, "https://example.org/a");
  EXPECT_EQ(a.image_url, "");
  const auto& b = (*list)[1];
  EXPECT_EQ(b.id, "");
  EXPECT_EQ(b.text, "\xE3\x81\x8A\xE7\x9F\xA5\xE3\x82\x89\xE3\x81\x9B");
  EXPECT_FALSE(b.image_url.has_value());  // missing is not the empty string
  EXPECT_FALSE(b.link_url.has_value());
  EXPECT_FALSE((*list)[2].id.has_value());
}

TEST(ServerNoticeList, EmptyArrayIsAnEmptyList) {
  auto list = ParseServerNoticeList(" [ ] ");
  // The outer optional tells a reply that failed to map from one that mapped to no notices, so an
  // empty list must still have a value.
  ASSERT_TRUE(list.has_value());
  EXPECT_TRUE(list->empty());
}

TEST(DataTransferRecords, MapTheirFields) {
  auto add = ParseDataTransferAddResult(R"({"title":"Code","text":"Your code: ABCD-EFGH-JKMN","code":"ABCD-EFGH-JKMN","x":1})");
  ASSERT_TRUE(add.has_value());
  EXPECT_EQ(add->title, "Code");
  EXPECT_EQ(add->text, "Your code: ABCD-EFGH-JKMN");
  EXPECT_EQ(add->code, "ABCD-EFGH-JKMN");
  auto get = ParseDataTransferGetResult(R"({"name":"Kurage","date_text":"2026/12/01 10:00:00"})");
  ASSERT_TRUE(get.has_value());
  EXPECT_EQ(get->name, "Kurage");
  EXPECT_EQ(get->date_text, "2026/12/01 10:00:00");
  // A missing field does not reject the record; it only stays unset, and the caller has to look.
  auto partial = ParseDataTransferGetResult(R"({"name":"Kurage"})");
  ASSERT_TRUE(partial.has_value());
  EXPECT_FALSE(partial->date_text.has_value());
}

TEST(AdTypeRecord, AbsentKeysKeepTheirDefaults) {
  auto empty = ParseAdTypeData("{}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->banner_type, "max");
  EXPECT_EQ(empty->inst_type, "max");
  EXPECT_EQ(empty->videoad_type, "max");
  EXPECT_EQ(empty->nativead_type, "imobile");
  EXPECT_EQ(empty->dialogad_type, "imobile");
  // An empty string is a value and replaces the default "imobile"; a null counts as absent, so
  // banner_type stays "max".
  auto off = ParseAdTypeData(R"({"dialogad_type":"","nativead_type":"none","banner_type":null})");
  ASSERT_TRUE(off.has_value());
  EXPECT_EQ(off->dialogad_type, "");
  EXPECT_EQ(off->nativead_type, "none");
  EXPECT_EQ(off->banner_type, "max");
}

TEST(HouseAdList, MapsFieldsAndReadsAbsentOnesAsEmpty) {
  auto list = ParseHouseAdList(
      R"([{"id":"a1","title":"Tide Pool","text":"new","link_url":"https://example.org/t","image_url":"https://example.org/t.png"},
          {"id":"a2","title":"\u304f\u3089\u3052"}])");
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].title, "Tide Pool");
  EXPECT_EQ((*list)[0].image_url, "https://example.org/t.png");
  EXPECT_EQ((*list)[1].title, "\xE3\x81\x8F\xE3\x82\x89\xE3\x81\x92");
  // These fields are plain strings, so unlike in the notices a missing link cannot be told from an
  // empty one.
  EXPECT_EQ((*list)[1].link_url, "");
  EXPECT_EQ((*list)[1].image_url, "");
}

enum class Record { NoticeList, AddResult, GetResult, AdType, HouseAdList };

// Reduces the five parsers to one yes or no, so a single table of bodies can be run against every
// record type.
bool Maps(Record record, const std::string& body) {
  switch (record) {
    case Record::NoticeList: return ParseServerNoticeList(body).has_value();
    case Record::AddResult: return ParseDataTransferAddResult(body).has_value();
    case Record::GetResult: return ParseDataTransferGetResult(body).has_value();
    case Record::AdType: return ParseAdTypeData(body).has_value();
    case Record::HouseAdList: return ParseHouseAdList(body).has_value();
  }
  return false;
}

// Kept by hand beside the enum: a record added there is tried against the broken bodies only once
// it is listed here too.
constexpr Record kAllRecords[] = {Record::NoticeList, Record::AddResult, Record::GetResult, Record::AdType,
                                  Record::HouseAdList};

struct Hostile {
  const char* what;
  std::string body;
};

// Bodies broken before any shape is looked at: no record may come of them.
std::vector<Hostile> BrokenBodies() {
  return {
      {"truncated list", R"([{"id":"a","text":"b")"},
      {"truncated object", R"({"name":"Kurage","date_text":"2026/)"},
      {"trailing brace", "{} }"},
      {"trailing bracket", "[] ]"},
      {"two documents", "{}{}"},
      {"deep nesting", Nested(100000)},
      {"deep nesting of objects", std::string(5000, '{') + std::string(5000, '}')},
      {"deep nesting under an ignored key", "{\"x\":" + Nested(50) + "}"},
      {"huge number", R"({"x":1e999999})"},
      {"not json inside brackets", "[not json at all]"},
      {"bad escape", R"({"name":"\q"})"},
      {"lone surrogate", R"({"name":"\ud800"})"},
      {"invalid utf-8", "{\"name\":\"\xC3\x28\"}"},
      {"raw nul in a string", std::string("{\"name\":\"a\0b\"}", 14)},
      {"oversized", "{\"x\":\"" + std::string(kMaxReplyBytes, 'a') + "\"}"},
      {"empty", ""},
      {"scalar", "42"},
  };
}

TEST(HostileReplies, BrokenBodiesMapToNoRecord) {
  // Every body goes to every record. Some would fail on shape alone, as a list does for an object
  // record, so the fault itself is tested where the shape fits.
  for (const Hostile& h : BrokenBodies())
    for (Record r : kAllRecords) EXPECT_FALSE(Maps(r, h.body)) << h.what << ", record " << static_cast<int>(r);
}

// Well-formed JSON of the wrong shape or with wrong types, each sent as the record named.
struct Mismatch {
  const char* what;
  Record record;
  std::string body;
};

// Each Mismatch becomes a test of its own, so one that maps by mistake does not hide the others.
class MismatchCase : public ::testing::TestWithParam<Mismatch> {};

TEST_P(MismatchCase, DoesNotMap) { EXPECT_FALSE(Maps(GetParam().record, GetParam().body)) << GetParam().what; }

// One wrong type is enough to reject the whole reply: a bad second element gives no list at all,
// not a list of one. The types are not converted either, so the number 12345 is no code, and a
// JSON string that holds "{}" is no object.
INSTANTIATE_TEST_SUITE_P(
    WrongTypes, MismatchCase,
    ::testing::Values(
        Mismatch{"object for list", Record::NoticeList, R"({"id":"a","text":"b"})"},
        Mismatch{"object for the house-ad list", Record::HouseAdList, R"({"id":"a","title":"b"})"},
        Mismatch{"number for a house-ad title", Record::HouseAdList, R"([{"id":"a","title":7}])"},
        Mismatch{"number for id", Record::NoticeList, R"([{"id":5,"text":"a"}])"},
        Mismatch{"huge integer for id", Record::NoticeList, R"([{"id":123456789012345678901234567890123}])"},
        Mismatch{"bool for image_url", Record::NoticeList, R"([{"id":"a","image_url":false}])"},
        Mismatch{"string element", Record::NoticeList, R"(["a","b"])"},
        Mismatch{"null element", Record::NoticeList, "[null]"},
        Mismatch{"nested list", Record::NoticeList, R"([[{"id":"a"}]])"},
        Mismatch{"second element bad", Record::NoticeList, R"([{"id":"a"},{"id":[]}])"},
        Mismatch{"array for object", Record::GetResult, R"([{"date_text":"2026/12/01 10:00:00","name":"n"}])"},
        Mismatch{"object for date_text", Record::GetResult, R"({"date_text":{"y":2026},"name":"n"})"},
        Mismatch{"array for name", Record::GetResult, R"({"date_text":"2026/12/01 10:00:00","name":["n"]})"},
        Mismatch{"number for name", Record::GetResult, R"({"date_text":"x","name":-1e308})"},
        Mismatch{"bool for title", Record::AddResult, R"({"title":true,"text":"t","code":"c"})"},
        Mismatch{"number for code", Record::AddResult, R"({"title":"t","text":"t","code":12345})"},
        Mismatch{"string for object", Record::AddResult, R"("{}")"},
        Mismatch{"array for record", Record::AdType, R"([{"dialogad_type":""}])"},
        Mismatch{"number for dialogad_type", Record::AdType, R"({"dialogad_type":0})"}));

TEST(HostileReplies, SomePassTheReplyCheckAndStillDoNotMap) {
  // These reach the mapping in the game, so the mapping is what keeps them out.
  for (const char* body : {"{} }", "[not json at all]", "[] ]"}) {
    // Pins down that the reply check accepts these bodies. If it grows stricter, this line fails
    // and the bodies no longer show what the mapping does alone.
    EXPECT_TRUE(IsJson("", body)) << body;
    EXPECT_FALSE(ParseServerNoticeList(body)) << body;
    EXPECT_FALSE(ParseDataTransferGetResult(body)) << body;
  }
}

TEST(HostileReplies, NestingWithinTheCapStillMaps) {
  // The outer array and the object are two levels, so kMaxReplyDepth - 2 more under "x" reach the
  // cap exactly. The key is an unknown one, yet its nesting counts.
  std::string body = "[{\"id\":\"a\",\"x\":" + Nested(kMaxReplyDepth - 2) + "}]";
  auto list = ParseServerNoticeList(body);
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ((*list)[0].id, "a");
  // Brackets inside strings are text, not nesting.
  auto text = ParseServerNoticeList("[{\"text\":\"" + std::string(1000, '[') + "\\\"" + "\"}]");
  ASSERT_TRUE(text.has_value());
  // The escaped quote after the brackets must come back as text; a depth scan that took it for the
  // end of the string would lose track of what is inside and what is outside.
  EXPECT_EQ((*text)[0].text, std::string(1000, '[') + "\"");
}

}  // namespace
}  // namespace pelluvia

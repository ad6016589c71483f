// Line breaking by Japanese and English rules, with every code point one unit wide so the cases
// read as columns.
#include <gtest/gtest.h>

#include "platform/render/LineBreak.h"

namespace pelluvia {
namespace {

struct Case {
  const char* text;
  int width;
  const char* lines;
};

int CodePointsOf(std::string_view s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(LineBreak, JapaneseAndEnglishBreakWhereReadersExpect) {
  const Case cases[] = {
      {"みずをかえよう", 4, "みずをか\nえよう"},                    // anywhere between kana
      {"みずをかえた。", 6, "みずをかえ\nた。"},                    // "。" never starts a line: "た" goes with it
      {"一週間に一度は水を交換してあげましょう", 17, "一週間に一度は水を交換してあげま\nしょう"},  // nor "ょ"
      {"みず「きれい」です", 3, "みず\n「きれ\nい」で\nす"},  // "「" never ends a line
      {"ちょっと", 2, "ちょ\nっと"},  // nothing may break: the line breaks where it stopped fitting
      {"Grow your Jellyfish!", 10, "Grow your\nJellyfish!"},  // at spaces, which go
      {"Supercalifragilistic", 8, "Supercal\nifragili\nstic"},  // one word wider than the line
      {"水が綺麗になりました！", 11, "水が綺麗になりました！"},  // fits: untouched
      {"水が綺麗に\nなりました！", 20, "水が綺麗に\nなりました！"},  // its own breaks stay
      {"Day 3 が来た", 6, "Day 3\nが来た"},
      {"Visit play.google.com/store now", 20, "Visit\nplay.google.com/\nstore now"},  // after a slash, not a point
      {"", 5, ""},
      // Found by fuzz_line_break: "\xC0`" once decoded as a blank, broken at and dropped.
      {"ab\xC0`cd", 3, "ab\xC0\n`cd"},
      {"ab\xE3\x81 cd", 3, "ab\xE3\x81\ncd"},  // a sequence cut short keeps its bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BreakLines(c.text, c.width, CodePointsOf), c.lines);
  }
}

// A last line of one or two characters under full ones reads as an orphan: where the same number
// of lines can carry the text more evenly, they do, breaking between words.
TEST(LineBreak, AnOrphanLastLineIsBalancedAway) {
  const Case cases[] = {
      {"本当によろしいですか？", 9, "本当によろしい\nですか？"},       // not 「本当によろしいです」「か？」
      {"みずをかえますか？はい", 10, "みずをかえ\nますか？はい"},
      {"みず「きれい」です", 3, "みず\n「き\nれい」\nです"},           // four lines still, です whole
      {"Grow your Jellyfish!", 10, "Grow your\nJellyfish!"},           // no orphan: untouched
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BreakLines(c.text, c.width, CodePointsOf, true), c.lines);
  }
}

// The game's own texts at the widths of a dialog's text (15 characters), a title (12) and a
// toast (19): lines break between words, keep katakana words, okurigana, polite endings and a
// number with its unit whole, and fill the width as far as that allows, never with more lines
// than breaking as late as possible would make (its breaks are in the comments where they differ).
TEST(LineBreak, DialogTextsBreakBetweenWords) {
  const Case cases[] = {
      {"クラゲは毎日少しずつ大きくなります。", 15, "クラゲは毎日少しずつ大きく\nなります。"},  // 大きくなり|ます。
      {"これは、機種変更等の前に一時的にデータを保存しておき、後から別の端末で復元するための機能です。", 15,
       "これは、機種変更等の前に\n一時的にデータを保存しておき、\n後から別の端末で復元するための\n機能です。"},  // 一時的|に, 機能で|す。
      {"データを保存し、機種変更コードを発行しますか？", 15, "データを保存し、機種変更\nコードを発行しますか？"},  // |を発行
      {"現在のクラゲとお別れして新しいクラゲを育てます。本当によろしいですか？", 15,
       "現在のクラゲとお別れして\n新しいクラゲを育てます。本当に\nよろしいですか？"},  // よろし|いですか？
      {"アプリケーションを終了しますか？", 15, "アプリケーションを\n終了しますか？"},  // 終了します|か？
      {"水槽を最初の大きさに戻しますか？", 15, "水槽を最初の大きさに\n戻しますか？"},
      {"満腹になるまで餌をあげましょう。", 15, "満腹になるまで餌を\nあげましょう。"},  // あげましょ|う。
      {"クラゲは死んでしまいました……。", 15, "クラゲは死んでしまい\nました……。"},  // しまいまし|た……。
      {"あなたのクラゲを育てましょう", 12, "あなたのクラゲを\n育てましょう"},          // 育てま|しょう
      {"遊んでくれてありがとうございます！", 12, "遊んでくれてありがとう\nございます！"},  // ありがとうご|ざいます
      {"新しいバージョンのセーブデータです", 12, "新しいバージョンの\nセーブデータです"},  // セーブ|データ
      {"保存先のフォルダーに書き込めません。", 12, "保存先のフォルダーに\n書き込めません。"},  // 書き|込め
      {"ゲームをよくするため、どの画面やボタンが使われたかを開発元に送ります。", 15,
       "ゲームをよくするため、どの\n画面やボタンが使われたかを\n開発元に送ります。"},  // どの画面|やボタン
      {"写真をダウンロードしました。紹介文をコピーしました。", 19,
       "写真をダウンロードしました。紹介文を\nコピーしました。"},  // コ|ピー
      {"記念日まで365日です", 8, "記念日まで\n365日です"},  // 365|日
      {"Do you want to save your current data and get save-code?", 20,
       "Do you want to save\nyour current data\nand get save-code?"},
      {"Enter save-code now", 12, "Enter save-\ncode now"},  // a hyphen may end a line
      {"Ads: no house ads published; showing test ads", 36, "Ads: no house ads published;\nshowing test ads"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BreakLines(c.text, c.width, CodePointsOf, true), c.lines);
  }
}

}  // namespace
}  // namespace pelluvia

// The game's dialog and toast texts, both languages, broken as they are drawn (the real face at
// the dialog card's and the toast's sizes): no line starts with what must follow a word or ends
// with an opening bracket, none starts with the particle を, no paragraph takes more lines than
// breaking as late as possible, and a wrapped paragraph fills more than half the width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/LineBreak.h"
#include "platform/render/TextRuns.h"

namespace pelluvia {
namespace {

// Decides how a text is measured: titles at 30 px bold in a width of 388, dialog texts at 25 px in
// the same width, toasts at 22 px in 428, all before scaling.
enum class Where { Title, Text, Toast };
struct ShownText {
  const char* text;
  Where where;
};
// The texts are written out here, not read from the game, so a text changed there must be changed
// here too to stay covered. A \n inside a text ends a paragraph, and \n\n makes an empty one.
const ShownText kShownTexts[] = {
    {"あなたのクラゲを育てましょう", Where::Title},
    {"Grow your Jellyfish!", Where::Title},
    {"育て方はとっても簡単です。\n四日に一度は餌をやり、一週間に一度は水を交換しましょう。\nクラゲは毎日少しずつ大きくなります。", Where::Text},
    {"Care of Jellyfish is very easy.\nFeed your Jellyfish once every four days and change the water once a week.", Where::Text},
    {"さっそく餌をあげてみましょう", Where::Title},
    {"First, Let's feed your Jellyfish.", Where::Title},
    {"クラゲは少しおなかが減っているようです。\n満腹になるまで餌をあげましょう。", Where::Text},
    {"Jellyfish looks a little hungry.\nFeed it until full.", Where::Text},
    {"水が綺麗になりました！", Where::Title},
    {"一週間に一度は水を交換してあげましょう", Where::Text},
    {"Change the water once a week.", Where::Text},
    {"遊んでくれてありがとうございます！", Where::Title},
    {"Thank you for playing!", Where::Title},
    {"もしこのアプリを気に入ったら、レビューを書いて応援していただけませんか？\n1分で終わります！", Where::Text},
    {"If you enjoy playing this app, would you mind taking a moment to rate it?\n\n It won't take more than a minute.", Where::Text},
    {"クラゲは死んでしまいました……。\n新しいクラゲを育てましょう。", Where::Text},
    {"Your Jellyfish has died.\nLet's grow the new one.", Where::Text},
    {"水槽を大きくしますか？", Where::Title},
    {"Do you want to increase the water tank?", Where::Title},
    {"（水槽を大きくすると、クラゲが今までより小さく見えます）", Where::Text},
    {"(*Jellyfish will look smaller than now.)", Where::Text},
    {"水槽を最初の大きさに戻しますか？", Where::Text},
    {"Do you want to reset the water tank?", Where::Text},
    {"そのクラゲでよろしいですか？", Where::Text},
    {"Are you sure you want to keep this Jellyfish?", Where::Text},
    {"現在のクラゲとお別れして新しいクラゲを育てます。本当によろしいですか？", Where::Text},
    {"Are you really sure you want to delete current Jellyfish and keep new one?", Where::Text},
    {"アプリケーションを終了しますか？", Where::Text},
    {"利用状況の送信", Where::Title},
    {"ゲームをよくするため、どの画面やボタンが使われたかを開発元に送ります。名前や育てているデータは送りません。\n今は「送る」です。", Where::Text},
    {"To make the game better, the maker is told which screens and buttons are used; never your jellyfish's name or its data.\nNow: sent.", Where::Text},
    {"これは、機種変更等の前に一時的にデータを保存しておき、後から別の端末で復元するための機能です。\nデータを保存し、機種変更コードを発行しますか？", Where::Text},
    {"Do you want to save your current data and get save-code?", Where::Text},
    {"セーブデータを読み込めませんでした", Where::Title},
    {"セーブデータが壊れていたため、はじめから始めます。壊れたセーブデータはここに残してあります：", Where::Text},
    {"The save was damaged, so the game begins anew. The damaged save was kept as:", Where::Text},
    {"いまはセーブできません", Where::Title},
    {"ディスクがいっぱいです。セーブデータはそのまま残っています。これからのことは、セーブできるようになりしだい保存します。", Where::Text},
    {"The disk is full. Your save is kept as it was; what happens from now on is saved as soon as it can be.", Where::Text},
    {"新しいバージョンのセーブデータです", Where::Title},
    {"This save is from a newer version", Where::Title},
    {"このセーブデータは新しいバージョンのPelluviaで作られました。ゲームを更新してから遊んでください。セーブデータは変更していません。", Where::Text},
    {"This save was made by a newer version of Pelluvia. Update the game to go on playing; the save has not been changed.", Where::Text},
    {"保存先のフォルダーに書き込めません。セーブデータは変更していません。書き込めるようになってから、もう一度起動してください。", Where::Text},
    {"The save folder cannot be written to. Nothing has been changed. Start the game again once the folder can be written to.", Where::Text},
    {"セーブできませんでした。ディスクでエラーが起きました。次のセーブでもう一度試します。", Where::Toast},
    {"The game could not save. The disk reported an error. It tries again at the next save.", Where::Toast},
    {"写真を ~/Pictures/Pelluvia に保存しました。紹介文をコピーしました。", Where::Toast},
    {"Picture saved to ~/Pictures/Pelluvia. The share text is copied.", Where::Toast},
    {"写真をダウンロードしました。紹介文をコピーしました。", Where::Toast},
    {"ページを開けるブラウザが見つかりませんでした。アドレスをコピーしました：", Where::Toast},
    {"No browser could open the page. Its address is on the clipboard:", Where::Toast},
    {"広告: ハウス広告がないため、テスト広告を表示します", Where::Toast},
    {"Ads: no house ads published; showing test ads", Where::Toast},
};

// Keeps empty pieces: "a\n\nb" gives "a", "" and "b", and an empty string gives one empty piece,
// so the result has at least one element. Going byte by byte cannot cut a UTF-8 character, since
// an ASCII separator does not occur inside one.
std::vector<std::string> Split(const std::string& s, char at) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == at) out.emplace_back();
    else out.back().push_back(c);
  }
  return out;
}

// The set holds strings, not chars, because a Japanese mark takes several bytes in UTF-8. rfind
// with position 0 compares at the start only and does not search the rest of the line.
bool StartsWithAny(const std::string& line, std::initializer_list<const char*> set) {
  for (const char* s : set)
    if (line.rfind(s, 0) == 0) return true;
  return false;
}
bool EndsWithAny(const std::string& line, std::initializer_list<const char*> set) {
  for (const char* s : set) {
    const std::string t(s);
    // The length is compared first because size() is unsigned: for a line shorter than t the
    // subtraction would wrap to a huge position and compare would throw.
    if (line.size() >= t.size() && line.compare(line.size() - t.size(), t.size(), t) == 0) return true;
  }
  return false;
}

TEST(ShownTextBreaks, DialogAndToastTextsReadWell) {
  FontLibrary fonts;
  TextRuns runs(fonts);
  for (const float scale : {1.0f, 0.75f}) {  // the headless pictures' size and the window's first size
    for (const auto& t : kShownTexts) {
      // Adding 0.5 before the cast rounds to the nearest pixel: at scale 0.75 a dialog text is
      // 18.75 and becomes 19, a title is 22.5 and becomes 23.
      const int px = static_cast<int>((t.where == Where::Title ? 30 : t.where == Where::Text ? 25 : 22) * scale + 0.5f);
      const bool bold = t.where == Where::Title;
      // At scale 0.75 the widths are 291 and 321, which the second test also uses.
      const int width = static_cast<int>((t.where == Where::Toast ? 428 : 388) * scale);
      // The same measure serves the breaking and the checks below, so a line is judged by the
      // width it was broken with.
      auto measure = [&](std::string_view s) { return runs.Width(s, px, bold); };
      // Paragraphs are broken one at a time, so that the line count and the fill are judged for
      // each and a short paragraph does not hide behind a long one.
      for (const std::string& paragraph : Split(t.text, '\n')) {
        SCOPED_TRACE(paragraph + " at " + std::to_string(width));
        const auto lines = Split(BreakLines(paragraph, width, measure, true), '\n');
        // Breaking as late as possible gives the fewest lines, so it is the yardstick: choosing
        // nicer breaks may move words between lines but may not add a line.
        const auto greedy = Split(BreakLines(paragraph, width, measure, false), '\n');
        EXPECT_LE(lines.size(), greedy.size());
        int widest = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
          SCOPED_TRACE(lines[i]);
          widest = std::max(widest, measure(lines[i]));
          EXPECT_LE(measure(lines[i]), width);
          // The first line starts where the text itself starts, not at a break, and it has no line
          // before it to look at. Its width has already been checked above.
          if (i == 0) continue;
          // Closing marks, small kana and the long-vowel mark belong to what precedes them. In
          // 餌をやり, for instance, a break before を would leave the particle at the head of a line.
          EXPECT_FALSE(StartsWithAny(lines[i], {"、", "。", "，", "．", "・", "：", "？", "！", "ー", "）", "」", "』", "…", "ぁ",
                                                "ぃ", "ぅ", "ぇ", "ぉ", "っ", "ゃ", "ゅ", "ょ", "ァ", "ィ", "ゥ", "ェ", "ォ",
                                                "ッ", "ャ", "ュ", "ョ", "を", ",", ".", "!", "?", ":", ";", ")"}));
          // Looks at the same break from the other side: an opening bracket must move down with
          // the words it encloses.
          EXPECT_FALSE(EndsWithAny(lines[i - 1], {"（", "「", "『", "("}));
        }
        // A paragraph on one line may be as short as it likes. For a wrapped one only the widest
        // line counts, so a short last line is allowed: in a width of 388 the widest must measure
        // at least 195.
        if (lines.size() > 1) {
          EXPECT_GT(widest * 2, width) << "a wrapped paragraph as narrow as half the width";
        }
      }
    }
  }
}

// The quick form guesses most candidate lines' widths; over every text, both faces' sizes and
// widths from a narrow window's to a wide one's it picks the very breaks of measuring each line.
TEST(ShownTextBreaks, GuessedWidthsPickTheBreaksOfMeasuredOnes) {
  FontLibrary fonts;
  TextRuns runs(fonts);
  for (const int px : {19, 22, 25, 30}) {
    for (const bool bold : {false, true}) {
      auto measure = [&](std::string_view s) { return runs.Width(s, px, bold); };
      // Narrow widths force many breaks and wide ones few, so the guesses are tried on both short
      // and long candidate lines.
      for (const int width : {160, 240, 291, 321, 388, 428, 560}) {
        for (const auto& t : kShownTexts) {
          SCOPED_TRACE(std::string(t.text) + " at " + std::to_string(width) + ", " + std::to_string(px) + " px");
          // Whole texts go in here, with their \n, so paragraph ends are covered too. The strings
          // must be equal, so one break in another place fails even when the number of lines
          // agrees.
          EXPECT_EQ(BreakLines(t.text, width, measure, true), BreakLinesMeasuringEach(t.text, width, measure));
        }
      }
    }
  }
}

}  // namespace
}  // namespace pelluvia

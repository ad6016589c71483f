/*
 * Builds the texts that tell the player how the save store fares, in Japanese for that language
 * and in English for every other. The functions keep no state: the caller passes in the trouble,
 * path or store, and shows what comes back. Reason supplies the sentence on the cause that several
 * of them place in the middle of their text.
 */
#include "platform/StoreMessages.h"

#include <filesystem>

namespace pelluvia::StoreMessages {

namespace {
bool Ja(SystemLanguage lang) { return lang == SystemLanguage::Japanese; }

// Returns a whole sentence with its full stop but no space around it: the English callers add the
// spaces, the Japanese ones need none.
std::string Reason(SystemLanguage lang, StoreTrouble why) {
  switch (why) {
    case StoreTrouble::DiskFull: return Ja(lang) ? "ディスクがいっぱいです。" : "The disk is full.";
    case StoreTrouble::NotWritable:
      return Ja(lang) ? "保存先のフォルダーに書き込めません。" : "The save folder cannot be written to.";
    // DiskError ends here, and so does None, so a caller needs a real trouble to name.
    default: return Ja(lang) ? "ディスクでエラーが起きました。" : "The disk reported an error.";
  }
}

// "/a/b/store.db" gives "/a/b"; a bare file name gives an empty string.
std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }
}  // namespace

Message MovedAside(SystemLanguage lang, const std::string& keptAs) {
  if (Ja(lang))
    return {"セーブデータを読み込めませんでした",
            "セーブデータが壊れていたため、はじめから始めます。壊れたセーブデータはここに残してあります：\n" + keptAs};
  return {"The save could not be read",
          "The save was damaged, so the game begins anew. The damaged save was kept as:\n" + keptAs};
}

Message CannotSaveNow(SystemLanguage lang, StoreTrouble why, const std::string& folder) {
  if (Ja(lang))
    return {"いまはセーブできません",
            Reason(lang, why) + "セーブデータはそのまま残っています。これからのことは、セーブできるようになりしだい保存します。\n" +
                folder};
  return {"The game cannot save now",
          Reason(lang, why) + " Your save is kept as it was; what happens from now on is saved as soon as it can be.\n" +
              folder};
}

Message CannotStart(SystemLanguage lang, const SqlitePreferences& store) {
  // Asked first because a newer store can have trouble None, which Reason would word as a disk
  // error.
  if (store.newer()) {
    if (Ja(lang))
      return {"新しいバージョンのセーブデータです",
              "このセーブデータは新しいバージョンのPelluviaで作られました。ゲームを更新してから遊んでください。セーブデータは変更していません。\n" +
                  store.path()};
    return {"This save is from a newer version",
            "This save was made by a newer version of Pelluvia. Update the game to go on playing; the save has not "
            "been changed.\n" +
                store.path()};
  }
  // The remedy here concerns the folder, so the folder is shown, not the file as above.
  const std::string folder = FolderOf(store.path());
  if (Ja(lang))
    return {"セーブデータを開けません",
            Reason(lang, store.trouble()) + "セーブデータは変更していません。書き込めるようになってから、もう一度起動してください。\n" +
                folder};
  return {"The save cannot be opened",
          Reason(lang, store.trouble()) + " Nothing has been changed. Start the game again once the folder can be "
                                          "written to.\n" +
              folder};
}

std::string SaveFailed(SystemLanguage lang, StoreTrouble why) {
  if (Ja(lang)) return "セーブできませんでした。" + Reason(lang, why) + "次のセーブでもう一度試します。";
  return "The game could not save. " + Reason(lang, why) + " It tries again at the next save.";
}

std::string SavingAgain(SystemLanguage lang) {
  return Ja(lang) ? "セーブできるようになりました。" : "Saving works again.";
}

std::string Close(SystemLanguage lang) { return Ja(lang) ? "閉じる" : "Close"; }

}  // namespace pelluvia::StoreMessages

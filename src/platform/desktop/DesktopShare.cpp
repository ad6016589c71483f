/*
 * Shares a picture in two stages. Share fixes the file name from the clock and hands the copying
 * to the background work; Copied then sets the clipboard, posts the toast, queues the viewer and
 * emits the event. The completions capture this, so the object must outlive the work it submitted.
 */
#include "platform/desktop/DesktopShare.h"

#include <cstdlib>
#include <ctime>

#include "platform/FileWrite.h"
#include "platform/Log.h"

namespace pelluvia {

namespace {
// A path as the player would write it: the home folder as "~".
std::string Shown(const std::string& path) {
  const char* home = std::getenv("HOME");
  const std::string h = home ? home : "";
  // With home "/home/me", "/home/me/Pictures" becomes "~/Pictures"; the added slash keeps
  // "/home/me2" from matching. A home of "/" is left alone.
  if (h.size() > 1 && path.rfind(h + "/", 0) == 0) return "~" + path.substr(h.size());
  return path;
}
}  // namespace

std::string DesktopShare::NameAt(int64_t unixMicros, int64_t utcOffsetSeconds) {
  // The offset is added first, so gmtime_r yields local time: 0 with an offset of 3600 gives
  // "pelluvia-1970-01-01-010000".
  const std::time_t local = static_cast<std::time_t>(unixMicros / 1000000 + utcOffsetSeconds);
  std::tm tm{};
  gmtime_r(&local, &tm);
  char name[64];
  std::strftime(name, sizeof name, "pelluvia-%Y-%m-%d-%H%M%S", &tm);
  return name;
}

void DesktopShare::Share(const std::string& text, const std::string& link, const std::string& picturePath) {
  const int64_t now = clock_.NowUnixMicros();
  const std::string stem = NameAt(now, clock_.UtcOffsetSecondsAt(now / 1000000));
  // Shared by both callbacks: the copying fills in the path it used, and the completion reads it
  // afterwards.
  auto copy = std::make_shared<std::string>();
  work_.Submit([picturePath, folder = folder_, stem, copy] { return CopyToNewFile(picturePath, folder, stem, ".png", *copy); },
               [this, text, link, picturePath, copy](const std::string& error) {
                 Copied(text, link, picturePath, error.empty() ? *copy : "", error);
               });
}

void DesktopShare::Copied(const std::string& text, const std::string& link, const std::string& picturePath,
                          const std::string& copy, const std::string& error) {
  if (!error.empty()) Log::Error("the shared picture was not copied: {}", error);
  // Set even when the copy failed, as both toasts say the text was copied.
  system_.SetClipboardText(link.empty() ? text : text + "\n" + link);
  if (copy.empty()) {
    toasts_.Post(ja_ ? "写真を " + Shown(folder_) + " に保存できませんでした。紹介文はコピーしました。"
                     : "Could not save the picture to " + Shown(folder_) + ". The share text is copied.");
  } else {
    toasts_.Post(ja_ ? "写真を " + Shown(copy) + " に保存しました。紹介文をコピーしました。"
                     : "Picture saved to " + Shown(copy) + ". The share text is copied.");
    // The empty job exists for its completion, which puts off opening the viewer.
    work_.Submit([] { return std::string(); }, [this, copy](const std::string&) { system_.OpenFile(copy); });
  }
  if (events_) events_->Emit("share", {{"text", text}, {"link", link}, {"path", picturePath}, {"saved", copy}});
}

}  // namespace pelluvia

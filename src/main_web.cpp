// pelluvia in a browser page. The page (platform/web/page) has already taken the game's lock
// (one tab plays at a time) and brought the data folder back from IndexedDB; the page's address
// may carry settings: ?lang=ja|en, ?server=URL, ?dev=1, ?renderer=software|accelerated.
#include <emscripten.h>

#include <string>

#include "app/BackEndHooks.h"
#include "app/Define.h"
#include "platform/Log.h"
#include "platform/SqlitePreferences.h"
#include "platform/StoreMessages.h"
#include "platform/web/CanvasPresent.h"
#include "platform/web/WebFonts.h"
#include "platform/web/WebGame.h"
#include "platform/web/WebSystem.h"

namespace {

// A setting from the page's address, or empty.
EM_JS(char*, PelluviaPageSetting, (const char* name), {
  const value = new URLSearchParams(location.search).get(UTF8ToString(name)) || "";
  const size = lengthBytesUTF8(value) + 1;
  const out = _malloc(size);
  stringToUTF8(value, out, size);
  return out;
});

// Japanese when the browser's first language is.
EM_JS(int, PelluviaPageIsJapanese, (), {
  const langs = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ""];
  return String(langs[0]).toLowerCase().startsWith('ja') ? 1 : 0;
});

// The maker's server is the one that serves the page.
EM_JS(char*, PelluviaPageOrigin, (), {
  const value = location.origin + '/';
  const size = lengthBytesUTF8(value) + 1;
  const out = _malloc(size);
  stringToUTF8(value, out, size);
  return out;
});

EM_JS(void, PelluviaPageRefuse, (const char* title, const char* text), {
  if (Module.onCannotStart) Module.onCannotStart(UTF8ToString(title), UTF8ToString(text));
});

std::string Take(char* s) {
  std::string out = s ? s : "";
  free(s);
  return out;
}

}  // namespace

int main() {
  using namespace pelluvia;
  const std::string lang = Take(PelluviaPageSetting("lang"));
  const SystemLanguage language = lang == "ja"   ? SystemLanguage::Japanese
                                  : lang == "en" ? SystemLanguage::English
                                  : PelluviaPageIsJapanese() ? SystemLanguage::Japanese
                                                             : SystemLanguage::English;
  const bool dev = Take(PelluviaPageSetting("dev")) == "1";
  std::string server = Take(PelluviaPageSetting("server"));
  if (server.empty()) server = Take(PelluviaPageOrigin());
  ConfigureLog("info", "", false);

  const std::string dataDir = "/data";  // IndexedDB-backed, mounted by the page
  auto store = std::make_shared<SqlitePreferences>(dataDir + "/prefs.sqlite");
  if (!store->loaded()) {
    const auto why = StoreMessages::CannotStart(language, *store);
    PelluviaPageRefuse(why.title.c_str(), why.text.c_str());
    return 4;
  }
  Define::UseLanguage(language);
  Define::UseServerRoot(server);

  DesktopOptions options;
  options.dataDir = dataDir;
  options.store = store;
  options.language = language;
  options.dev = dev;
  options.assetDir = "/assets";
  UseGameScenes(options);
  options.onClose = QuitFromWindow;
  options.renderer = Take(PelluviaPageSetting("renderer"));
  if (options.renderer.empty()) options.renderer = "accelerated";
  options.presentSurface = PresentOnCanvas;  // only what changed goes to the canvas
  options.surfaceScale = CanvasScale;        // at the screen's pixels
  options.title = Define::Instance().APP_TITLE;
  options.fonts = WebFonts::Files();
  options.keepDecodedPictures = false;
  options.listenForComeForward = false;
  options.picturesDir = "/pictures";  // shared or downloaded at once; not kept in IndexedDB
  options.makeSystem = [language, dev](IEventSink* events, Toasts*) -> std::unique_ptr<HeadlessSystem> {
    return std::make_unique<WebSystem>(events, language, dev);
  };
  WebGame::SetUpPage();
  try {
    // Lives as long as the page: the browser runs its frames after main has returned.
    auto* game = new WebGame(std::move(options), Define::Instance().APP_TITLE);
    game->Start();
  } catch (const std::exception& e) {
    PelluviaPageRefuse("Pelluvia", e.what());
    return 1;
  }
  return 0;
}

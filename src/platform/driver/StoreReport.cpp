/*
 * Turns the state of the preference store into a dialog before the boot scene and into toasts
 * during play. Begin and Saved share `failing_`, so a toast appears only when saving changes
 * between working and failing.
 */
#include "platform/driver/StoreReport.h"

#include <filesystem>

#include "platform/Dialogs.h"
#include "platform/StoreMessages.h"

namespace pelluvia {

StoreReport::StoreReport(SqlitePreferences& store, SystemLanguage language, Toasts& toasts)
    : store_(store), language_(language), toasts_(toasts) {
  store_.OnSave([this](bool ok, StoreTrouble why) { Saved(ok, why); });
}

// The callback holds `this`, so it is taken off here; the store must therefore outlive the report.
StoreReport::~StoreReport() { store_.OnSave({}); }

void StoreReport::Begin(World& world, const std::string& bootScene) {
  IDialogService* dialogs = world.services().dialogs;
  if (told_ || !dialogs) {
    world.LoadScene(bootScene);
    return;
  }
  told_ = true;
  StoreMessages::Message news;
  if (!store_.movedAside().empty()) {
    news = StoreMessages::MovedAside(language_, store_.movedAside());
  } else if (store_.loaded() && !store_.writable()) {
    news = StoreMessages::CannotSaveNow(language_, store_.trouble(),
                                        std::filesystem::path(store_.path()).parent_path().string());
    // The dialog already told of the trouble, so the next failed save posts no toast, while the
    // first good one does.
    failing_ = true;
  } else {
    world.LoadScene(bootScene);
    return;
  }
  const std::string close = StoreMessages::Close(language_);
  dialogs->SetLabels(close, close, close);
  dialogs->ShowMessage(news.title, news.text, [&world, bootScene](bool) { world.LoadScene(bootScene); });
}

void StoreReport::Saved(bool ok, StoreTrouble why) {
  if (ok && failing_) toasts_.Post(StoreMessages::SavingAgain(language_));
  if (!ok && !failing_) toasts_.Post(StoreMessages::SaveFailed(language_, why), kToastSeconds);
  failing_ = !ok;
}

}  // namespace pelluvia

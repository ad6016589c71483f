// What the player is told about the preference store, in the game: before the first launch
// begins, a damaged save that was moved aside or a save that cannot be written now (a dialog to
// close, then the boot scene loads); while playing, a save that failed (one toast until saving
// works again) and that saving works again.
#pragma once
#include <string>

#include "platform/SqlitePreferences.h"
#include "platform/System.h"
#include "platform/Toasts.h"
#include "platform/World.h"

namespace pelluvia {

class StoreReport {
 public:
  static constexpr double kToastSeconds = 6;  // longer than a toast's default: it asks something of the player

  StoreReport(SqlitePreferences& store, SystemLanguage language, Toasts& toasts);
  ~StoreReport();
  StoreReport(const StoreReport&) = delete;
  StoreReport& operator=(const StoreReport&) = delete;

  // Loads the boot scene of a launch; on the first launch with news, once its dialog is closed.
  void Begin(World& world, const std::string& bootScene);

 private:
  void Saved(bool ok, StoreTrouble why);

  SqlitePreferences& store_;
  SystemLanguage language_;
  Toasts& toasts_;
  bool told_ = false;    // the launch news was given
  bool failing_ = false;  // the player knows saving fails; saves that fail stay quiet until one works
};

}  // namespace pelluvia

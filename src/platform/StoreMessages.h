// What the player is told, in their language, when the preference store is damaged, cannot be
// written now or comes from a newer game.
#pragma once
#include <string>

#include "platform/SqlitePreferences.h"
#include "platform/System.h"

namespace pelluvia::StoreMessages {

struct Message {
  std::string title, text;
};

// A damaged save was moved aside to `keptAs` and a new game begins.
Message MovedAside(SystemLanguage lang, const std::string& keptAs);
// The save was read but cannot be written now; the game runs on it and saves when it can.
Message CannotSaveNow(SystemLanguage lang, StoreTrouble why, const std::string& folder);
// Why the game does not start: the save cannot be read now, or is a newer game's.
Message CannotStart(SystemLanguage lang, const SqlitePreferences& store);
// Toasts: a save failed while playing, and saving works again.
std::string SaveFailed(SystemLanguage lang, StoreTrouble why);
std::string SavingAgain(SystemLanguage lang);
// The button that closes these dialogs.
std::string Close(SystemLanguage lang);

}  // namespace pelluvia::StoreMessages

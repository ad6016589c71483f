/*
 * Passes the common dialogs to the world's dialog service. Labels are set on the service apart
 * from the dialog itself, so each Show helper sets the normal ones just before its request;
 * otherwise those from an earlier SetReviewLabels could remain.
 */
#include "app/Dialog.h"

#include "app/Define.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace pelluvia {

namespace {
// Dereferenced without a check, so the world must have a dialog service before one of these
// helpers is called.
IDialogService& Service(World& w) { return *w.services().dialogs; }
}  // namespace

void Dialog::SetNormalLabels(World& world) {
  const Define& d = Define::Instance();
  Service(world).SetLabels(d.NORMAL_DIALOG_SELECT_TEXT_1, d.NORMAL_DIALOG_SELECT_TEXT_2, d.NORMAL_DIALOG_SELECT_TEXT_3);
}

void Dialog::SetReviewLabels(World& world) {
  const Define& d = Define::Instance();
  Service(world).SetLabels(d.REVIEW_DIALOG_SELECT_TEXT_1, d.REVIEW_DIALOG_SELECT_TEXT_2, d.REVIEW_DIALOG_SELECT_TEXT_3);
}

void Dialog::ShowTitleDialog(World& world, const std::string& title) {
  SetNormalLabels(world);
  // The answer is dropped here; a caller that has to act on it needs ShowSelectDialog, which
  // passes its callback on.
  Service(world).ShowMessage(title, [](bool) {});
  Log::Info("ダイアログ: {}", title);
}

void Dialog::ShowNormalDialog(World& world, const std::string& title, const std::string& message) {
  SetNormalLabels(world);
  Service(world).ShowMessage(title, message, [](bool) {});
  Log::Info("ダイアログ: {} {}", title, message);
}

void Dialog::ShowSelectDialog(World& world, const std::string& title, std::function<void(bool)> callback) {
  SetNormalLabels(world);
  Service(world).ShowChoice(title, std::move(callback));
  Log::Info("ダイアログ: {}", title);
}

void Dialog::ShowSelectDialog(World& world, const std::string& title, const std::string& message,
                              std::function<void(bool)> callback) {
  SetNormalLabels(world);
  Service(world).ShowChoice(title, message, std::move(callback));
  Log::Info("ダイアログ: {}", title);
}

}  // namespace pelluvia

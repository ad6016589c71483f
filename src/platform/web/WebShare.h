// Sharing in the browser: the picture, the text and the link go to the Web Share API's share sheet
// where the browser can share files (phones, mostly); elsewhere the picture is saved as a download,
// the text (and link) put on the clipboard, and a toast says so. Each share is a "share" event,
// as on the desktop.
#pragma once
#include <string>

#include "platform/Events.h"
#include "platform/Share.h"
#include "platform/System.h"
#include "platform/Toasts.h"

namespace pelluvia {

class WebShare : public IShareSheet {
 public:
  WebShare(Toasts& toasts, IEventSink* events, SystemLanguage language);
  ~WebShare() override;
  void Share(const std::string& text, const std::string& link, const std::string& picturePath) override;

  // From the page: how it went (0 shared through the sheet, 1 downloaded, 2 failed; the player
  // closing the sheet counts as shared).
  void Done(int how);

 private:
  Toasts& toasts_;
  IEventSink* events_;
  bool ja_;
};

}  // namespace pelluvia

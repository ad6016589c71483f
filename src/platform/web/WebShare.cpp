/*
 * Hands a picture with its words to the browser and tells the player how it went. Share starts the
 * work in JavaScript, which reports a number through pelluvia_share_done to the current WebShare,
 * and Done turns it into a toast. The report may come during the call or long after it.
 */
#include "platform/web/WebShare.h"

#include <emscripten.h>

namespace {

// The page's answer carries no object, so it goes to the WebShare built last.
pelluvia::WebShare* g_share = nullptr;

// The share sheet when the browser can share this picture, else a download and the clipboard.
EM_JS(void, PelluviaShare, (const char* path, const char* text, const char* link), {
  const name = UTF8ToString(path);
  const words = UTF8ToString(text);
  const url = UTF8ToString(link);
  let bytes;
  try {
    bytes = FS.readFile(name);
  } catch (e) {
    // Without the picture nothing is shared, not even the text.
    _pelluvia_share_done(2);
    return;
  }
  const base = name.substring(name.lastIndexOf('/') + 1);
  const file = new File([bytes], base, {type: 'image/png'});
  const fallback = () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(file);
    link.download = base;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    const copied = url ? words + '\n' + url : words;
    (navigator.clipboard ? navigator.clipboard.writeText(copied) : Promise.reject()).catch(() => {});
    _pelluvia_share_done(1);
  };
  const data = {files: [file], text: words};
  if (url) data.url = url;
  if (navigator.canShare && navigator.canShare(data)) {
    // The promise settles after Share has returned, so this answer can arrive when the object is
    // already gone.
    navigator.share(data).then(() => _pelluvia_share_done(0), (e) => {
      if (e && e.name === 'AbortError') _pelluvia_share_done(0);  // the player closed the sheet
      else fallback();
    });
  } else {
    // Here the answer comes before Share returns.
    fallback();
  }
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void pelluvia_share_done(int how) {
  if (g_share) g_share->Done(how);
}

namespace pelluvia {

WebShare::WebShare(Toasts& toasts, IEventSink* events, SystemLanguage language)
    : toasts_(toasts), events_(events), ja_(language == SystemLanguage::Japanese) {
  g_share = this;
}

WebShare::~WebShare() {
  // A later instance may have taken the pointer over; it must keep receiving answers.
  if (g_share == this) g_share = nullptr;
}

void WebShare::Share(const std::string& text, const std::string& link, const std::string& picturePath) {
  // Emitted before the outcome is known: the event records a request, not a success.
  if (events_) events_->Emit("share", {{"text", text}, {"link", link}, {"path", picturePath}});
  PelluviaShare(picturePath.c_str(), text.c_str(), link.c_str());
}

void WebShare::Done(int how) {
  // 0 posts nothing, as the player has just dealt with the sheet.
  if (how == 1)
    toasts_.Post(ja_ ? "写真をダウンロードしました。紹介文をコピーしました。" : "Picture downloaded. The share text is copied.");
  else if (how == 2)
    toasts_.Post(ja_ ? "写真を共有できませんでした。" : "Could not share the picture.");
}

}  // namespace pelluvia

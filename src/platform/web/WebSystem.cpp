#include "platform/web/WebSystem.h"

#include <emscripten.h>

namespace {

// A new tab with no way back to this page (noopener), and no address of it sent (noreferrer).
EM_JS(void, PelluviaOpenTab, (const char* url), { window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer'); });

// The clipboard needs the page focused; when the asynchronous API refuses, a selected text area
// and the copy command (still honoured right after a player's action) do it.
EM_JS(void, PelluviaCopyText, (const char* text), {
  const value = UTF8ToString(text);
  const fallback = () => {
    const area = document.createElement('textarea');
    area.value = value;
    area.setAttribute('readonly', "");
    area.style.position = 'fixed';
    area.style.opacity = '0';
    document.body.appendChild(area);
    area.select();
    try {
      document.execCommand('copy');
    } catch (e) {
    }
    area.remove();
  };
  if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(value).catch(fallback);
  else fallback();
});

// Saves a file of the game's own file system as a download.
EM_JS(void, PelluviaDownload, (const char* path), {
  const name = UTF8ToString(path);
  let bytes;
  try {
    bytes = FS.readFile(name);
  } catch (e) {
    console.warn('cannot read ' + name);
    return;
  }
  const base = name.substring(name.lastIndexOf('/') + 1);
  const type = base.toLowerCase().endsWith('.png') ? 'image/png' : 'application/octet-stream';
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new File([bytes], base, {type: type}));
  link.download = base;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
});

EM_JS(void, PelluviaGameEnded, (), {
  if (Module.onGameEnded) Module.onGameEnded();
});

}  // namespace

namespace pelluvia {

void WebSystem::OpenWebAddress(const std::string& url) {
  HeadlessSystem::OpenWebAddress(url);
  PelluviaOpenTab(url.c_str());
}

void WebSystem::OpenFile(const std::string& path) {
  HeadlessSystem::OpenFile(path);
  PelluviaDownload(path.c_str());
}

void WebSystem::SetClipboardText(const std::string& text) {
  HeadlessSystem::SetClipboardText(text);
  PelluviaCopyText(text.c_str());
}

void WebSystem::Quit() {
  HeadlessSystem::Quit();
  PelluviaGameEnded();
}

}  // namespace pelluvia

/*
 * Fills and opens a notice dialog, choosing between a text-only layout and one with a picture. The
 * static Show makes the object, then SetData picks the layout and may start the SetImage download,
 * and the member Show plays the opening scale. The picture arrives later, if at all, so the dialog
 * is readable before it and stays so when the download fails.
 */
#include "online/ServerNoticeDialog.h"

#include <nlohmann/json.hpp>

#include "platform/PictureDecode.h"
#include "platform/http/HttpAwait.h"

namespace pelluvia {

ServerNoticeDialog* ServerNoticeDialog::Show(World& world, const serverNoticeData& data) {
  GameObject* o = world.Instantiate(ServerNoticeDialogPrefab);
  // Null when the template gives no object or the object lacks this component; nothing is opened
  // then.
  auto* dialog = o ? o->GetComponent<ServerNoticeDialog>() : nullptr;
  if (!dialog) return nullptr;
  dialog->SetData(data);
  dialog->Show();
  return dialog;
}

void ServerNoticeDialog::SetData(const serverNoticeData& notice) {
  data = notice;
  const std::string text = data.text.value_or("");
  // A missing address is not the empty one: it is laid out as a picture notice that never loads.
  if (data.image_url != std::optional<std::string>("")) {
    bodyTextWithImage->Set(text);
    bodyTextWithImage->gameObject().SetActive(true);
    bodyTextOnly->gameObject().SetActive(false);
    StartCoroutine(SetImage(data.image_url));
  } else {
    bodyTextOnly->Set(text);
    bodyTextOnly->gameObject().SetActive(true);
    bodyTextWithImage->gameObject().SetActive(false);
    // The picture area is hidden too, as the template leaves it active and it would show as a
    // plain box.
    rawImage->gameObject().SetActive(false);
  }
}

void ServerNoticeDialog::Show() { utScale.PlayForward(gameObject()); }

Routine ServerNoticeDialog::SetImage(std::optional<std::string> imageUrl) {
  // With no address there is nothing to request, and the template's plain colour stays.
  if (!imageUrl) co_return;
  http::Request request;
  request.url = *imageUrl;
  request.maxBytes = kPictureReplyMaxBytes;
  // Decoded on the client's worker: a big picture would otherwise stall frames.
  request.decode = [](std::string_view body) -> std::shared_ptr<const void> { return DecodePicture(body); };
  http::Response reply = co_await http_get(std::move(request));
  if (!reply.ok()) {
    Log::Info("notice picture: {}", reply.error);
    co_return;
  }
  // The decoder's result travels as a pointer to void, so this cast must name the type
  // DecodePicture produced.
  rawImage->SetTexture(std::static_pointer_cast<const Picture>(reply.decoded));
}

void ServerNoticeDialog::OnButtonClick(const std::string& buttonName) {
  // Without a link, "ok" just closes the dialog, as "close" does.
  if (buttonName == "ok" && data.link_url && !data.link_url->empty())
    world().services().system->OpenURL(*data.link_url);
  // Comes last, because the link is read from this dialog's own data.
  world().Destroy(&gameObject());
}

void ServerNoticeDialog::Inspect(nlohmann::json& snapshot) const {
  nlohmann::json d = {{"id", data.id ? nlohmann::json(*data.id) : nlohmann::json(nullptr)},
                      {"withImage", bodyTextWithImage->gameObject().activeSelf()},
                      {"text", bodyTextWithImage->gameObject().activeSelf() ? bodyTextWithImage->text : bodyTextOnly->text},
                      {"pictureLoaded", rawImage->texture != nullptr}};
  if (rawImage->texture) d["picture"] = {rawImage->texture->width, rawImage->texture->height};
  snapshot["serverNoticeDialogs"].push_back(std::move(d));
}

}  // namespace pelluvia

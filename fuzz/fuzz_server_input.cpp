// Any text as the server's inputs: the name, user id and date rules answer without a crash, and a
// typed transfer code normalises to 12 characters of the code alphabet, the same again when its
// normal form (grouped or not) is typed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "InputRules.h"
#include "TransferCode.h"

using namespace pelluvia::server;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  IsValidName(text);
  if (IsValidUserId(text) && text.size() != 5) std::abort();
  IsValidDateText(text);

  const auto code = NormaliseTransferCode(text);
  if (!code) return 0;
  if (code->size() != kCodeLength) std::abort();
  for (char c : *code)
    if (std::string_view("0123456789ABCDEFGHJKMNPQRSTVWXYZ").find(c) == std::string_view::npos) std::abort();
  if (NormaliseTransferCode(*code) != code) std::abort();
  if (NormaliseTransferCode(GroupTransferCode(*code)) != code) std::abort();
  return 0;
}

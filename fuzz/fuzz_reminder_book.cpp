// Any bytes as the reminder file: read without a crash or undefined behaviour; a book that reads
// writes out as text that reads back as the same book.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/desktop/ReminderBook.h"

using namespace pelluvia;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReminderBook book;
  if (!ParseReminderBook(std::string_view(reinterpret_cast<const char*>(data), size), book)) return 0;
  const std::string text = ReminderBookText(book);
  ReminderBook again;
  if (!ParseReminderBook(text, again) || ReminderBookText(again) != text) std::abort();
  for (const auto& r : again.pending)
    if (r.seq >= again.nextSeq) std::abort();  // the next one made never repeats a seq
  return 0;
}

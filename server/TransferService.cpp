#include "TransferService.h"

#include <spdlog/spdlog.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "InputRules.h"
#include "TransferCode.h"

namespace pelluvia::server {
namespace {

// One answer for unknown, used, expired and malformed codes, so a guesser learns nothing.
Reply NoSuchCode() { return Reply::Text(404, "no such code\n"); }

Reply TooMany(int64_t retryAfter) {
  Reply r = Reply::Text(429, "too many requests\n");
  r.retryAfterSeconds = retryAfter;
  return r;
}

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

std::string IssueTitle() { return "機種変更コード / Transfer code"; }

std::string IssueText(const std::string& groupedCode, int64_t lifetimeDays) {
  const std::string days = std::to_string(lifetimeDays);
  return "機種変更コード: " + groupedCode + "\n新しい端末で" + days +
         "日以内に入力してください。使えるのは1回だけです。\n\nYour transfer code: " + groupedCode +
         "\nEnter it on your new device within " + days + " days. It can be used once.";
}

TransferService::TransferService(Store& store, CodeHasher hasher, TransferLimits limits)
    : store_(store),
      hasher_(std::move(hasher)),
      limits_(limits),
      issues_(limits.issuesPerDay, 86'400),
      failedRedeems_(limits.failedRedeemsPer10Min, 600) {}

Reply TransferService::Issue(const std::string& address, const std::string* name, const std::string* dateText,
                             const std::string* userId) {
  if (!name || !dateText || !userId || !IsValidName(*name) || !IsValidDateText(*dateText) ||
      !IsValidUserId(*userId)) {
    return Reply::Text(400, "bad request\n");
  }
  const RateLimiter::Slot slot = issues_.Take(address);
  if (!slot.granted) return TooMany(slot.retryAfterSeconds);
  try {
    for (int attempt = 0; attempt < 4; ++attempt) {
      const std::string code = NewTransferCode();
      const int64_t now = Now();
      const IssueOutcome outcome = store_.IssueCode(
          {hasher_.Hash(code), *userId, *name, *dateText, now, now + limits_.codeLifetimeSeconds});
      if (outcome == IssueOutcome::kHashTaken) continue;  // 1 in 2^60 per live code: draw again
      const std::string grouped = GroupTransferCode(code);
      Reply r;
      r.body = nlohmann::json{{"title", IssueTitle()},
                              {"text", IssueText(grouped, limits_.codeLifetimeSeconds / 86'400)},
                              {"code", grouped}}
                   .dump();
      return r;
    }
  } catch (const std::exception& error) {
    spdlog::error("issue failed: {}", error.what());
  }
  issues_.GiveBack(address, slot);
  return Reply::Text(500, "server error\n");
}

Reply TransferService::Redeem(const std::string& address, const std::string* typed) {
  if (!typed) return Reply::Text(400, "bad request\n");
  // The slot is taken before looking, so parallel guesses cannot outrun the limit.
  const RateLimiter::Slot slot = failedRedeems_.Take(address);
  if (!slot.granted) return TooMany(slot.retryAfterSeconds);
  const std::optional<std::string> code = NormaliseTransferCode(*typed);
  if (!code) return NoSuchCode();
  try {
    std::optional<RedeemedCode> found = store_.RedeemCode(hasher_.Hash(*code), Now());
    if (!found) return NoSuchCode();
    failedRedeems_.GiveBack(address, slot);
    Reply r;
    r.body = nlohmann::json{{"date_text", found->dateText}, {"name", found->name}}.dump();
    return r;
  } catch (const std::exception& error) {
    spdlog::error("redeem failed: {}", error.what());
    failedRedeems_.GiveBack(address, slot);
    return Reply::Text(500, "server error\n");
  }
}

}  // namespace pelluvia::server

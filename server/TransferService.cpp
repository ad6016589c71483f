/*
 * Issues and redeems transfer codes, each request passing validation, a per-address limit and then
 * the store. A limiter slot is taken before the work and given back when the outcome should not
 * count against the client. The store gets only keyed hashes of codes and request keys; the plain
 * code leaves in the reply to Issue alone.
 */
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

TransferService::TransferService(Store& store, CodeHasher hasher, TransferLimits limits)
    : store_(store),
      hasher_(std::move(hasher)),
      limits_(limits),
      issues_(limits.issuesPerDay, 86'400),
      failedRedeems_(limits.failedRedeemsPer10Min, 600) {}

Reply TransferService::Issue(const std::string& address, const std::string* name, const std::string* dateText,
                             const std::string* userId, const std::string* issuerKey,
                             const std::string* acceptLanguage) {
  // Checked before the limiter, so a malformed request costs the address none of its daily codes.
  if (!name || !dateText || !userId || !IsValidName(*name) || !IsValidDateText(*dateText) ||
      !IsValidUserId(*userId) || (issuerKey && !IsValidRequestKey(*issuerKey))) {
    return Reply::Text(400, "bad request\n");
  }
  const RateLimiter::Slot slot = issues_.Take(address);
  if (!slot.granted) return TooMany(slot.retryAfterSeconds);
  // The "issuer:" prefix keeps these hashes apart from the "redeem:" ones below, even for the same
  // key text. An empty string stands for a request that named no issuer.
  const std::string issuer = issuerKey ? hasher_.Hash("issuer:" + *issuerKey) : std::string();
  const Wording wording = WordingFor(acceptLanguage);
  try {
    for (int attempt = 0; attempt < 4; ++attempt) {
      const std::string code = NewTransferCode();
      const int64_t now = Now();
      const IssueOutcome outcome = store_.IssueCode(
          {hasher_.Hash(code), *userId, *name, *dateText, now, now + limits_.codeLifetimeSeconds, issuer});
      if (outcome == IssueOutcome::kHashTaken) continue;  // 1 in 2^60 per live code: draw again
      const std::string grouped = GroupTransferCode(code);
      Reply r;
      r.body = nlohmann::json{{"title", IssueTitle(wording)},
                              {"text", IssueText(grouped, limits_.codeLifetimeSeconds, wording, issuerKey != nullptr)},
                              {"code", grouped}}
                   .dump();
      return r;
    }
  } catch (const std::exception& error) {
    spdlog::error("issue failed: {}", error.what());
  }
  // Reached after four taken hashes or an exception: no code was handed out, so the attempt is not
  // counted.
  issues_.GiveBack(address, slot);
  return Reply::Text(500, "server error\n");
}

Reply TransferService::Redeem(const std::string& address, const std::string* typed, const std::string* requestKey) {
  if (!typed || (requestKey && !IsValidRequestKey(*requestKey))) return Reply::Text(400, "bad request\n");
  // The slot is taken before looking, so parallel guesses cannot outrun the limit.
  const RateLimiter::Slot slot = failedRedeems_.Take(address);
  if (!slot.granted) return TooMany(slot.retryAfterSeconds);
  const std::optional<std::string> code = NormaliseTransferCode(*typed);
  // The slot stays taken here and for an unknown code below, so both use up the failure limit.
  if (!code) return NoSuchCode();
  try {
    // Without a request key the empty string is passed on unhashed.
    const std::string key = requestKey ? hasher_.Hash("redeem:" + *requestKey) : std::string();
    std::optional<RedeemedCode> found =
        store_.RedeemCode({hasher_.Hash(*code), key, Now(), limits_.redeemGraceSeconds});
    if (!found) return NoSuchCode();
    // Only failures count: with a limit of 10, nine wrong codes and a right one leave one try.
    failedRedeems_.GiveBack(address, slot);
    Reply r;
    r.body = nlohmann::json{{"date_text", found->dateText}, {"name", found->name}}.dump();
    return r;
  } catch (const std::exception& error) {
    spdlog::error("redeem failed: {}", error.what());
    // A failure of the server is not a wrong guess, so the client gets its slot back.
    failedRedeems_.GiveBack(address, slot);
    return Reply::Text(500, "server error\n");
  }
}

}  // namespace pelluvia::server

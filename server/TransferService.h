// Issuing and redeeming transfer codes: validation, limits per client address, the keyed hash and
// the store. The address is always the socket's peer, never a header the client sets.
#pragma once
#include <cstdint>
#include <string>

#include "CodeHasher.h"
#include "RateLimiter.h"
#include "Reply.h"
#include "storage/Store.h"

namespace pelluvia::server {

struct TransferLimits {
  int64_t codeLifetimeSeconds = 7 * 86'400;
  int issuesPerDay = 10;            // per address; 0: no limit
  int failedRedeemsPer10Min = 10;   // per address; 0: no limit
};

// The issue reply's title and text, both languages in one; the code sits inside the text.
std::string IssueTitle();
std::string IssueText(const std::string& groupedCode, int64_t lifetimeDays);

class TransferService {
 public:
  TransferService(Store& store, CodeHasher hasher, TransferLimits limits);

  // Parameters are nullptr when absent from the query.
  Reply Issue(const std::string& address, const std::string* name, const std::string* dateText,
              const std::string* userId);
  Reply Redeem(const std::string& address, const std::string* code);

 private:
  Store& store_;
  CodeHasher hasher_;
  TransferLimits limits_;
  RateLimiter issues_;
  RateLimiter failedRedeems_;
};

}  // namespace pelluvia::server

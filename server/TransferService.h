// Issuing and redeeming transfer codes: validation, limits per client address, the keyed hash and
// the store. The address is always the socket's peer, never a header the client sets.
#pragma once
#include <cstdint>
#include <string>

#include "CodeHasher.h"
#include "RateLimiter.h"
#include "Reply.h"
#include "TransferWording.h"
#include "storage/Store.h"

namespace pelluvia::server {

struct TransferLimits {
  int64_t codeLifetimeSeconds = 7 * 86'400;
  // A redeem retried with the same request key within this time gets the same record again.
  int64_t redeemGraceSeconds = 3'600;
  int issuesPerDay = 10;            // per address; 0: no limit
  int failedRedeemsPer10Min = 10;   // per address; 0: no limit
};

class TransferService {
 public:
  TransferService(Store& store, CodeHasher hasher, TransferLimits limits);

  // Parameters are nullptr when absent from the request. `issuerKey`: a secret only the issuing
  // game holds; a new code for it revokes its earlier unused ones. Never the user id, which is
  // five hex digits and so shared by unrelated players.
  Reply Issue(const std::string& address, const std::string* name, const std::string* dateText,
              const std::string* userId, const std::string* issuerKey, const std::string* acceptLanguage);
  // `requestKey`: random per redeem, the same when the game retries the same code, so a retry after
  // a lost reply gets the record instead of "used".
  Reply Redeem(const std::string& address, const std::string* code, const std::string* requestKey);

 private:
  Store& store_;
  CodeHasher hasher_;
  TransferLimits limits_;
  RateLimiter issues_;
  RateLimiter failedRedeems_;
};

}  // namespace pelluvia::server

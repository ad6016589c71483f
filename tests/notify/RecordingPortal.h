// A stand-in for the XDG desktop portal's OpenURI on a private session bus: records the addresses
// it is asked to open and answers each request with a chosen response code.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pelluvia::testing {

class ServiceThread;

class RecordingPortal {
 public:
  // `response`: 0 opened, 1 the chooser closed by the player, 2 failed.
  RecordingPortal(const std::string& busAddress, unsigned response);
  ~RecordingPortal();
  bool ready() const;
  std::vector<std::string> opened();

  // Called on the portal's thread: records the address, answers with the request's path.
  std::string OnOpenUri(const std::string& sender, const std::string& uri, const std::string& token);
  unsigned response() const { return response_; }

 private:
  std::mutex mu_;
  std::vector<std::string> opened_;
  unsigned response_;
  std::unique_ptr<ServiceThread> service_;  // last: it stops before what its calls use goes
};

}  // namespace pelluvia::testing

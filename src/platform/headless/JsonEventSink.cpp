/*
 * Builds one JSON object per event, shows it to the observer, then prints it.
 */
#include "platform/headless/JsonEventSink.h"

namespace pelluvia {

void JsonEventSink::Emit(const std::string& event, nlohmann::json fields) {
  nlohmann::json line = nlohmann::json::object();
  line["event"] = event;
  line["frame"] = time_ ? time_->frameCount : 0;
  line["time"] = time_ ? time_->time : 0.0;
  for (auto& [k, v] : fields.items()) line[k] = v;
  if (observer) observer(line);
  if (out_) {
    // Invalid UTF-8 is replaced, since dump would otherwise throw on it.
    std::string s = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fprintf(out_, "%s\n", s.c_str());
    std::fflush(out_);
  }
}

}  // namespace pelluvia

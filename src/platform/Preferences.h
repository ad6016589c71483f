// The preference store: int and string values by key. Writes are pending until Save(), which makes
// all of them durable at once.
#pragma once
#include <map>
#include <string>
#include <variant>

namespace pelluvia {

using PrefValue = std::variant<int, std::string>;

class IPreferences {
 public:
  virtual ~IPreferences() = default;
  virtual int GetInt(const std::string& key, int defaultValue = 0) const = 0;
  virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") const = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual bool Save() = 0;
  virtual std::map<std::string, PrefValue> All() const = 0;
};

}  // namespace pelluvia

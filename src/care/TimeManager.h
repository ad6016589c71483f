// Keeps the two timestamps of the creature as a whole: its birth (first save date) and the last
// moment its size was updated (last save date).
#pragma once
#include <string>

#include "platform/Engine.h"

namespace pelluvia {

class TimeManager : public Component {
 public:
  std::string lastSaveDateSaveKey = "lastSaveDate";
  std::string firstSaveDateSaveKey = "firstSaveDate";

  void Start() override;
  void updateLastSaveDateString();
  void _updateFirstSaveDateString();
  double getPassedSecFromLastSaveDate();
  double getPassedSecFromFirstSaveDate();
  std::string _getLastSaveDateString();
  std::string _getFirstSaveDateString();
  std::string getFirstSaveDateString() { return _getFirstSaveDateString(); }
  void reset();
  // Replaces the birth date with one received from another device. Returns false, writing
  // nothing, when the text is not a readable date string.
  bool forceSetFirstSaveDate(const std::string& text);
  // Replaces the last save date, the start of the growth the next launch tells of; a text that
  // is not a readable date string changes nothing.
  void forceSetLastSaveDate(const std::string& text);
};

}  // namespace pelluvia

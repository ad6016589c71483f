// Dialogs recorded as events and answered by a test or a script.
#pragma once
#include "platform/DialogStack.h"

namespace pelluvia {

class HeadlessDialogs : public DialogStack {
 public:
  using DialogStack::DialogStack;
};

}  // namespace pelluvia

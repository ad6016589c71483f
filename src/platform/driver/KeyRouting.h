// Enter and Escape, the same in the window and headless: the top dialog first (Enter confirms,
// Escape refuses), else the newest open panel or menu with KeyAnswers presses its button.
#pragma once
#include "platform/DialogStack.h"
#include "platform/World.h"

namespace pelluvia {

enum class AnswerKey { Enter, Escape };

// True when something took the key.
bool RouteAnswerKey(World& world, DialogStack& dialogs, AnswerKey key);

}  // namespace pelluvia

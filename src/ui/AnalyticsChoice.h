// The menu's options row: whether page views go to the maker's statistics, asked in a dialog that
// says what is sent and what the choice is now. The answer is stored and taken at once.
#pragma once

namespace pelluvia {

class World;

namespace AnalyticsChoice {
void Ask(World& world);
}

}  // namespace pelluvia

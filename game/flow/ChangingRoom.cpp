#include "game/flow/ChangingRoom.h"

#include "game/ExecutionOrder.h"

namespace qm {

int ChangingRoom::executionOrder() const { return ExecutionOrder::ChangingRoom; }

}  // namespace qm

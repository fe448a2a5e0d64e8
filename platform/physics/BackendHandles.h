#pragma once
// The physics backend's objects as the public headers hold them: opaque
// handles of our own, turned back into the backend's types only inside the
// physics library (PhysicsInternal.h).

namespace qm {

struct BodyHandle;
struct JointHandle;
struct FixtureHandle;
struct WorldHandle;

}  // namespace qm

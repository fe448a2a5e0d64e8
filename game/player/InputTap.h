#pragma once
// What the fixed step's input passes through on its way to the input flags:
// a recorder hears each step's held state, a replay puts its own in place.

namespace qm {

class InputTap {
 public:
  virtual ~InputTap() = default;
  // The held state this step, given the live one.
  virtual bool OnSample(bool live) = 0;
};

}  // namespace qm

#pragma once
// A list of listeners bound to a widget's event (a click, a page change).
// Listeners may add or remove listeners while the event is being raised;
// those changes take effect from the next raise.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qm {

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns an id for RemoveListener.
  uint32_t AddListener(Listener f) {
    _listeners.push_back({++_nextId, std::move(f)});
    return _nextId;
  }
  void RemoveListener(uint32_t id) {
    for (auto& l : _listeners)
      if (l.id == id) l.id = 0;
    Compact();
  }
  void RemoveAllListeners() {
    for (auto& l : _listeners) l.id = 0;
    Compact();
  }
  size_t listenerCount() const {
    size_t n = 0;
    for (auto& l : _listeners) n += l.id != 0;
    return n;
  }
  void Invoke(Args... args) {
    ++_raising;
    size_t n = _listeners.size();
    for (size_t i = 0; i < n; ++i)
      if (_listeners[i].id != 0) {
        Listener f = _listeners[i].fn;  // the listener may remove itself
        f(args...);
      }
    --_raising;
    Compact();
  }

 private:
  struct Entry {
    uint32_t id;
    Listener fn;
  };
  void Compact() {
    if (_raising) return;
    std::erase_if(_listeners, [](const Entry& e) { return e.id == 0; });
  }
  std::vector<Entry> _listeners;
  uint32_t _nextId = 0;
  int _raising = 0;
};

}  // namespace qm

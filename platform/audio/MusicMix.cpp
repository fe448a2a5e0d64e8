#include "platform/audio/MusicMix.h"

#include <algorithm>

namespace qm {

MusicSections::MusicSections(std::vector<std::shared_ptr<const LoopScore>> loops, size_t bar, size_t fade,
                             std::shared_ptr<MusicCue> c)
    : sections(std::move(loops)),
      barSamples(std::max<size_t>(1, bar)),
      fadeSamples(std::max<size_t>(1, fade)),
      cue(std::move(c)) {
  if (!cue) cue = std::make_shared<MusicCue>();
  // Each loop has found the gain that brings its own peak to 0.95; the
  // quietest of these keeps every section under it, and the sections keep
  // the levels they were written at against each other.
  for (const auto& s : sections) gain = std::min(gain, s->gain());
}

int MusicSections::Clamp(int wanted) const {
  return wanted >= 0 && static_cast<size_t>(wanted) < sections.size() ? wanted : 0;
}

size_t MusicSections::totalSamples() const {
  size_t n = 0;
  for (const auto& s : sections) n += s->loopSamples();
  return n;
}

MusicStream::MusicStream(std::shared_ptr<const MusicSections> music) : _music(std::move(music)) {
  if (_music->sections.empty()) return;
  _section = _music->Clamp(_music->cue->wanted.load(std::memory_order_relaxed));
  _now = Enter(_section);
}

MusicStream::Voice MusicStream::Enter(int section) const {
  Voice v;
  v.stream = std::make_unique<LoopStream>(_music->sections[static_cast<size_t>(section)], /*fresh*/ true);
  return v;
}

void MusicStream::Advance() {
  _at = 0;
  if (!_now.stream) {
    std::fill(std::begin(_out), std::end(_out), int16_t{0});
    return;
  }
  const MusicSections& m = *_music;
  for (int16_t& out : _out) {
    // A change waits for a bar line, and for the last crossfade to end.
    if (_pos % m.barSamples == 0 && !_from.stream) {
      const int wanted = m.Clamp(m.cue->wanted.load(std::memory_order_relaxed));
      if (wanted != _section) {
        _from = std::move(_now);
        _now = Enter(wanted);
        _section = wanted;
        _faded = 0;
      }
    }
    float v = Pull(_now);
    if (_from.stream) {
      const float t = static_cast<float>(_faded) / static_cast<float>(m.fadeSamples);
      v = v * t + Pull(_from) * (1.0f - t);
      if (++_faded >= m.fadeSamples) _from = Voice{};
    }
    out = Pcm::Sample(v * m.gain);
    ++_pos;
  }
}

}  // namespace qm

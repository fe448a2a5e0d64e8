#pragma once
// The world board's client: speaks to a quillmere-board server over HTTP(S)
// on a thread of its own, so play never waits on the network.
//
// It signs the player up at its first use (an id and a secret, kept 0600 in
// the data folder), keeps a ticket ready for the next run, and sends the
// runs queued for the board. A queued run is a file in the data folder until
// the server has answered it: sends that fail (offline, busy, the server's
// own fault) are tried again with a growing wait; a run the server refuses
// is moved aside with the reason. A second send of a run already ranked is
// answered with the first one's result by the server, so nothing is lost or
// counted twice.
//
// Its time is real time, or the caller's (`steppedTime`): then every frame
// the game hands it the time of the frame's end (Settle), and Settle returns
// once the worker has done everything due by then, every call answered. A
// headless run thus sees each answer at a frame fixed by what it asked and
// when, as it sees the ad network's events, and the same seed, clock, data
// and script give the same game with a board too.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qm {

class WorldBoard {
 public:
  struct Settings {
    std::string url;     // "http://host:port" or "https://host"
    std::string folder;  // where the player, the queue and refusals are kept
    std::string name;    // the name shown on the board, when signing up
    double timeoutSeconds = 5;
    double retryMinSeconds = 1, retryMaxSeconds = 300;
    bool steppedTime = false;  // the worker's clock moves only with Settle
  };
  struct Ticket {
    std::string text;  // as the server signed it
    int32_t seed = 0;  // the course the run must be played on
  };
  struct Entry {
    int64_t rank = 0;
    std::string name;
    double metres = 0;
    int64_t run = 0;  // the ranked run, for its record
    bool you = false;
  };
  struct View {
    bool online = false;  // the last answer came from the server
    std::vector<Entry> top;
    std::optional<Entry> you;
    std::string error;    // why the server could not be read
    std::string page;     // the board's web page (a full link), when the server has one
    uint64_t serial = 0;  // grows with every answer
  };
  struct Fetched {
    int64_t run = 0;
    std::string record;  // empty when it could not be fetched
    std::string error;
  };

  explicit WorldBoard(Settings settings);
  ~WorldBoard();
  WorldBoard(const WorldBoard&) = delete;
  WorldBoard& operator=(const WorldBoard&) = delete;

  // Whether `url` names a board server: http or https, a host, a port.
  static bool ValidUrl(const std::string& url, std::string& error);

  const std::string& url() const { return _settings.url; }
  // An http:// board off this machine: the player's secret and every
  // answer cross the network unencrypted.
  bool inTheClear() const;
  // A fresh ticket for the next run, taken once; nullopt while none is here.
  std::optional<Ticket> TakeTicket();
  // Queues a run that may be ranked (written to the data folder first),
  // with the outfit worn (an item id, shown on the board's page; it changes
  // nothing in the run, so it is not in the record).
  bool Queue(const Ticket& ticket, const std::string& record, std::string& error, const std::string& outfit = {});
  size_t queued() const;
  // The records of the runs waiting to be sent, oldest first.
  std::vector<std::string> QueuedRecords() const;
  // How many queued runs the server has answered so far (ranked or refused).
  uint64_t answered() const;

  // Asks for the board; board() shows it once it is here.
  void RequestBoard();
  View board() const;
  // The last answer's serial: cheaper to watch than the board itself.
  uint64_t boardSerial() const;
  // Asks for a ranked run's record; TakeFetched() gives it once it is here.
  void RequestRecord(int64_t run);
  std::optional<Fetched> TakeFetched();

  // Stepped time only: the caller's time now (seconds, never going back);
  // returns once the worker rests with nothing due by then.
  void Settle(double now);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  Settings _settings;
};

}  // namespace qm

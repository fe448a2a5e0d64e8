#include "server/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

namespace qm::board {
namespace {

using Clock = std::chrono::steady_clock;

// Set by the pre-routing checks when a request is answered before its body
// was read: what is left of it on the connection cannot be parsed, so the
// connection ends with the answer.
thread_local bool tCloseAfter = false;

int MsUntil(Clock::time_point t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
  return ms < 0 ? 0 : static_cast<int>(std::min<long long>(ms, 1 << 30));
}

bool WaitFor(int fd, short events, int ms) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, ms);
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

// One connection's bytes, read ahead into a small buffer. Every read waits
// at most the io timeout and never past the request's deadline; a request
// reads at most `budget` bytes in all.
class BoundedStream : public httplib::Stream {
 public:
  BoundedStream(int fd, const HttpServer::Limits& limits) : _fd(fd), _limits(limits) {}

  void NewRequest(size_t budget) {
    _budget = budget;
    _deadline = Clock::now() + std::chrono::seconds(_limits.requestSeconds);
    _writeDeadline.reset();
  }
  bool Buffered() const { return _at < _end; }

  bool is_readable() const override {
    return Buffered() || WaitFor(_fd, POLLIN, std::min(_limits.ioSeconds * 1000, MsUntil(_deadline)));
  }
  bool is_writable() const override { return WaitFor(_fd, POLLOUT, _limits.ioSeconds * 1000); }

  ssize_t read(char* ptr, size_t size) override {
    if (_budget == 0) return -1;
    size = std::min(size, _budget);
    if (!Buffered()) {
      if (!is_readable() || Clock::now() >= _deadline) return -1;
      ssize_t n;
      do n = ::recv(_fd, _buffer, sizeof _buffer, 0);
      while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      _at = 0;
      _end = static_cast<size_t>(n);
    }
    const size_t n = std::min(size, _end - _at);
    std::memcpy(ptr, _buffer + _at, n);
    _at += n;
    _budget -= n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!_writeDeadline) _writeDeadline = Clock::now() + std::chrono::seconds(_limits.requestSeconds);
    size_t done = 0;
    while (done < size) {
      if (!WaitFor(_fd, POLLOUT, std::min(_limits.ioSeconds * 1000, MsUntil(*_writeDeadline)))) return -1;
      const ssize_t n = ::send(_fd, ptr + done, size - done, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return -1;
      done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
  socket_t socket() const override { return _fd; }

 private:
  void Address(bool local, std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    const int got = local ? ::getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &n)
                          : ::getpeername(_fd, reinterpret_cast<sockaddr*>(&a), &n);
    char host[NI_MAXHOST] = "", serv[NI_MAXSERV] = "";
    if (got != 0 || ::getnameinfo(reinterpret_cast<sockaddr*>(&a), n, host, sizeof host, serv, sizeof serv,
                                  NI_NUMERICHOST | NI_NUMERICSERV) != 0)
      return;
    ip = host;
    port = std::atoi(serv);
  }

  int _fd;
  const HttpServer::Limits& _limits;
  char _buffer[4096];
  size_t _at = 0, _end = 0;
  size_t _budget = 0;
  Clock::time_point _deadline;
  std::optional<Clock::time_point> _writeDeadline;
};

}  // namespace

HttpServer::HttpServer(Limits limits, std::function<size_t(const std::string&, const std::string&)> bodyLimit)
    : _limits(limits), _bodyLimit(std::move(bodyLimit)) {
  set_read_timeout(limits.ioSeconds, 0);
  set_write_timeout(limits.ioSeconds, 0);
}

int HttpServer::Bind(const std::string& host, int port, std::string& error) {
  addrinfo hints{}, *found = nullptr;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  const std::string service = std::to_string(port);
  const int got = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found);
  if (got != 0) {
    error = "cannot listen on " + host + ":" + service + ": " + ::gai_strerror(got);
    return -1;
  }
  std::string why = "no address";
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // SO_REUSEADDR lets a restarted server take its port while old
    // connections linger in TIME_WAIT; it does not share a port another
    // process listens on (SO_REUSEPORT would, and is not set).
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
      why = std::strerror(errno);
      if (errno == EADDRINUSE) why += " (another server holds the port)";
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    error = "cannot listen on " + host + ":" + service + ": " + why;
    return -1;
  }
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  const int bound = a.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port)
                                            : ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
  svr_sock_ = fd;
  return bound;
}

bool HttpServer::Refused(const httplib::Request& req, httplib::Response& res) {
  auto refuse = [&](int status, const std::string& why) {
    res.status = status;
    res.set_content("{\"error\":\"" + why + "\"}", "application/json");
    // The body is not read: the connection cannot carry another request.
    tCloseAfter = true;
    return true;
  };
  if (req.headers.size() > _limits.maxHeaders)
    return refuse(431, "a request carries at most " + std::to_string(_limits.maxHeaders) + " headers");
  size_t head = req.method.size() + req.target.size();
  for (const auto& [k, v] : req.headers) head += k.size() + v.size() + 4;
  if (head > _limits.headBytes)
    return refuse(431, "a request's headers are at most " + std::to_string(_limits.headBytes) + " bytes");
  const std::string encoding = req.get_header_value("Content-Encoding");
  if (!encoding.empty() && encoding != "identity")
    return refuse(415, "the board takes bodies without a Content-Encoding");
  if (req.has_header("Transfer-Encoding"))
    return refuse(411, "the board takes bodies sent with a Content-Length, not in chunks");
  if (req.has_header("Content-Length")) {
    const std::string text = req.get_header_value("Content-Length");
    const size_t limit = _bodyLimit(req.method, req.path);
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
      return refuse(400, "the Content-Length must be a number");
    if (std::stoull(text) > limit)
      return refuse(413, "a body on this route is at most " + std::to_string(limit) + " bytes");
  }
  return false;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  BoundedStream stream(sock, _limits);
  bool ok = true;
  // The largest body any route takes, beside the head: what one request
  // may make this connection read.
  const size_t budget = _limits.headBytes + _limits.largestBody;
  for (size_t count = keep_alive_max_count_; ok && count > 0 && svr_sock_ != INVALID_SOCKET; --count) {
    // A connection waits idle for its next request only so long.
    if (!stream.Buffered() && !WaitFor(sock, POLLIN, static_cast<int>(keep_alive_timeout_sec_) * 1000)) break;
    stream.NewRequest(budget);
    tCloseAfter = false;
    bool closed = false;
    ok = process_request(stream, count == 1, closed, nullptr);
    if (closed) break;
    if (tCloseAfter) {
      // The answer is sent; what the client still sends is read and
      // dropped for a moment, so that closing does not reset the
      // connection before the client has read the answer.
      ::shutdown(sock, SHUT_WR);
      const auto until = Clock::now() + std::chrono::seconds(2);
      char sink[4096];
      for (size_t dropped = 0; dropped < (4u << 20) && WaitFor(sock, POLLIN, MsUntil(until));) {
        const ssize_t n = ::recv(sock, sink, sizeof sink, 0);
        if (n <= 0) break;
        dropped += static_cast<size_t>(n);
      }
      break;
    }
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace qm::board

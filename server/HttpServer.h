#pragma once
// The board's HTTP server: cpp-httplib's routing over connections this
// class reads itself, so that what one client can hold is bounded.
//   - The listening socket is bound without SO_REUSEPORT: a port another
//     process holds is refused instead of shared.
//   - Each request must arrive whole within `requestSeconds` of its first
//     byte, and no single read or write may wait longer than `ioSeconds`.
//   - A request's head (its line and headers) is at most `headBytes` and
//     `maxHeaders` headers; its body at most the limit its route names,
//     sent with a Content-Length and without a Content-Encoding. Anything
//     else is answered (400, 411, 413, 415, 431) before the body is read,
//     and the connection is closed.

#include <httplib.h>

#include <functional>
#include <string>

namespace qm::board {

class HttpServer : public httplib::Server {
 public:
  struct Limits {
    int requestSeconds = 20;
    int ioSeconds = 10;
    size_t headBytes = 16 * 1024;
    size_t maxHeaders = 64;
    size_t largestBody = 64 * 1024;  // the largest limit any route names
  };
  // `bodyLimit` gives the largest body a method and path may carry.
  HttpServer(Limits limits, std::function<size_t(const std::string& method, const std::string& path)> bodyLimit);

  // Binds `host`:`port` (0: a free port); the port, or -1 with `error`.
  int Bind(const std::string& host, int port, std::string& error);

  // The checks above, for the pre-routing handler: true when the request
  // was answered here.
  bool Refused(const httplib::Request& req, httplib::Response& res);

 private:
  bool process_and_close_socket(socket_t sock) override;
  Limits _limits;
  std::function<size_t(const std::string&, const std::string&)> _bodyLimit;
};

}  // namespace qm::board

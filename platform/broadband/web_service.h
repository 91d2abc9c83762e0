// Double of the broadband application's web service behind Entry.cgi: a small HTTP server on
// 127.0.0.1 (a free port), for tests, the benchmark and `dorvex probe`.
//
// It records every request it receives (method, target, headers, body) in arrival order and
// answers as the host's service would: WRITE_LOG with a short text; GET_USBCOUNT, when the
// access code and request stamp match, by writing TEMP_USBCOUNT into section t_uid of
// sysconfig/uid.ini under the settings root before it answers; SYSGETNETCARDINFO with the
// network-card text. Any other path (the web test addresses, when pointed here) gets "OK".
// Fault injection: a fixed status for every answer, a delay before answering, a redirect, and
// an answer of any size.
//
// One connection at a time, on one thread of its own; each answer closes its connection.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace broadband {

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (case-insensitive), "" when absent.
  std::string Header(const std::string& name) const;
  // The value of query parameter `service`, "" when absent.
  std::string Service() const;
};

struct WebServiceOptions {
  std::string settings_root;           // uid.ini goes to <root>/sysconfig/uid.ini
  std::string access_code = "40738";   // expected `pass` of GET_USBCOUNT
  std::string request_stamp = "0380";  // expected `dateTime` of GET_USBCOUNT
  std::optional<int> usb_count = 3;    // nullopt: GET_USBCOUNT writes nothing
  std::string usb_count_text;          // when set, written instead of usb_count
  std::string netcard_answer = "Realtek PCIe GbE Family Controller";
  std::string log_answer = "OK";
  int status = 200;       // status of every answer; not 2xx injects a failure
  int delay_ms = 0;       // wait before each answer
  std::string redirect;   // when set, every answer is a 302 to this address
};

class WebServiceDouble {
 public:
  explicit WebServiceDouble(WebServiceOptions options);
  ~WebServiceDouble();
  WebServiceDouble(const WebServiceDouble&) = delete;
  WebServiceDouble& operator=(const WebServiceDouble&) = delete;

  // Binds 127.0.0.1 on a free port and starts serving. False when the socket cannot be made.
  bool Start();
  void Stop();

  int port() const { return port_; }
  // "http://127.0.0.1:PORT", the value for CGI_URL_HEADER.
  std::string BaseUrl() const;

  std::vector<RecordedRequest> Requests() const;
  void ClearRequests();
  // Replaces the options for the requests that follow.
  void SetOptions(WebServiceOptions options);
  WebServiceOptions Options() const;

 private:
  void Serve();
  void HandleConnection(int fd);
  std::string Answer(const RecordedRequest& r, const WebServiceOptions& o, int& status,
                     std::string& location);

  mutable std::mutex mu_;
  WebServiceOptions options_;
  std::vector<RecordedRequest> requests_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
};

}  // namespace broadband

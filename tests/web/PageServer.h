// A page server of the browser tests on 127.0.0.1: it serves one small page at "/", and records
// the headers of the last request for it, and the test's own pages at their paths.
#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace cuevora::test {

class PageServer {
public:
    /// Serves each of `pages` (HTML by path, "/view.html") beside "/".
    explicit PageServer(const std::map<std::string, std::string>& pages = {}) {
        for (const auto& [path, html] : pages)
            server_.Get(path, [html](const httplib::Request&, httplib::Response& response) {
                response.set_content(html, "text/html");
            });
        server_.Get("/", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            userAgent_ = request.get_header_value("User-Agent");
            acceptLanguage_ = request.get_header_value("Accept-Language");
            response.set_content("<html><body>page</body></html>", "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~PageServer() {
        server_.stop();
        thread_.join();
    }
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    bool seen() {
        std::lock_guard lock(mutex_);
        return !userAgent_.empty();
    }
    /// The User-Agent and Accept-Language of the last request.
    std::pair<std::string, std::string> headers() {
        std::lock_guard lock(mutex_);
        return {userAgent_, acceptLanguage_};
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string userAgent_, acceptLanguage_;
};

}  // namespace cuevora::test

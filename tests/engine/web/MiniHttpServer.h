#pragma once
// A tiny HTTP/1.1 server on a free loopback port for transport tests: one thread, one connection at a
// time, answers every request with what the handler returns (raw response bytes), or holds the connection
// open without answering when the handler returns nullopt (time-out tests).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace BonkTest {

/// One received request.
struct MiniRequest {
    std::string method, path, headers, body;
};

/// Owns the listening socket and its thread; stops both in the destructor.
class MiniHttpServer {
public:
    using Handler = std::function<std::optional<std::string>(const MiniRequest&)>;

    explicit MiniHttpServer(Handler handler) : m_handler(std::move(handler)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 16);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~MiniHttpServer() {
        m_stop = true;
        m_thread.join();
        for (auto& t : m_connections) t.join();
        ::close(m_listen);
    }
    /// Connections accepted so far.
    int Accepted() const { return m_accepted.load(); }
    /// "http://127.0.0.1:PORT".
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    /// A plain response with a body.
    static std::string Response(int status, const std::string& reason, const std::string& body,
                                const std::string& extraHeaders = "") {
        return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
    }

private:
    bool Readable(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    void Run() {
        while (!m_stop) {
            if (!Readable(m_listen, 20)) continue;
            int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) continue;
            ++m_accepted;
            m_connections.emplace_back([this, fd] {
                Serve(fd);
                ::close(fd);
            });
        }
    }
    void Serve(int fd) {
        std::string buffer;
        while (!m_stop) {
            size_t end = buffer.find("\r\n\r\n");
            if (end == std::string::npos) {
                if (!Readable(fd, 20)) continue;
                char chunk[4096];
                ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                if (n <= 0) return;
                buffer.append(chunk, static_cast<size_t>(n));
                if (buffer[0] < 'A' || buffer[0] > 'Z') return;  // not HTTP (a TLS hello): hang up
                continue;
            }
            MiniRequest request;
            std::string head = buffer.substr(0, end);
            size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
            request.method = head.substr(0, sp1);
            request.path = head.substr(sp1 + 1, sp2 - sp1 - 1);
            request.headers = head;
            size_t length = 0;
            if (size_t cl = head.find("Content-Length: "); cl != std::string::npos)
                length = std::stoul(head.substr(cl + 16));
            while (buffer.size() < end + 4 + length && !m_stop) {
                if (!Readable(fd, 20)) continue;
                char chunk[4096];
                ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                if (n <= 0) return;
                buffer.append(chunk, static_cast<size_t>(n));
            }
            request.body = buffer.substr(end + 4, length);
            buffer.erase(0, end + 4 + length);
            std::optional<std::string> answer = m_handler(request);
            if (!answer) {
                while (!m_stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // hold, never answer
                return;
            }
            ::send(fd, answer->data(), answer->size(), MSG_NOSIGNAL);
        }
    }

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
    std::vector<std::thread> m_connections;  // touched by the accept thread only, joined after it
};

}  // namespace BonkTest

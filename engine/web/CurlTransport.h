#pragma once
// The default web transport: libcurl's multi interface driven by ONE network thread.
//
// The network thread sleeps in epoll on the transfers' sockets (libcurl's socket and timer callbacks keep
// the set and the deadline), runs every transfer, and completes each request from that thread
// (WebRequest::Complete), after releasing the multi handle. Start and Abort put requests in a locked inbox
// and wake the thread (an eventfd in its epoll set), with one exception: when a connection to the request's
// origin is open and idle in the cache and nobody else is using the multi handle, Start sends the request
// itself, which is then only a write on that connection. That saves a thread wake-up per request; the
// network thread is woken only when the request needs it sooner than it planned to wake anyway (an earlier
// time-out). Connection set-up (resolve, connect, TLS) always happens on the network thread, and so does
// every completion. Connections are kept and reused between requests to the same host (the multi handle's
// connection cache), and so are the easy handles of finished transfers (reset before each use, so no
// setting of one request leaks into the next). With nothing to do the thread sleeps up to a second at a time.
// When a transfer's socket turns readable the thread first tells the request its answer is arriving
// (WebRequest::AnswerArriving), then reads and completes it, so a waiter can wake up meanwhile. Every socket
// a transfer has read from stays in a second epoll set (ArrivalFd) until libcurl closes it, edge-triggered on
// input, which a thread with nothing else to do may sleep on to wake together with the network thread.
//
// Every transfer: http/https only (also for redirects, at most 8), HTTPS peer and host verified against
// the system CA store or the request's / WebRequests' CA file, no signals, "Expect: 100-continue" off
// (it costs a round trip on every POST), progress reported to the request.
//
// Ownership: owns the network thread, its epoll set and wake-up eventfd, the arrival epoll set, the multi handle, one easy handle per
// transfer in flight and up to eight idle ones. The destructor stops the thread; transfers still in flight are
// dropped without completing (process exit).
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/web/WebRequest.h"

namespace Engine {

/// libcurl multi transport on one network thread.
class CurlTransport final : public WebTransport {
public:
    /// Starts the network thread.
    CurlTransport();
    /// Stops and joins the network thread.
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    /// Queues `request` for the network thread, or sends it on an open connection at once (see above); never
    /// completes it on the calling thread and never waits for the network thread. Any thread.
    void Start(const std::shared_ptr<WebRequest>& request) override;
    /// Queues an abort for the network thread. Any thread.
    void Abort(const std::shared_ptr<WebRequest>& request) override;
    /// An epoll set of the transfers' open sockets, edge-triggered on input.
    int ArrivalFd() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Engine

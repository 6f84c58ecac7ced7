#pragma once
// The default web transport: libcurl's multi interface driven by ONE network thread.
//
// The main thread hands requests over (Start/Abort put them in a locked inbox and wake the thread); the
// network thread adds them to the multi handle, runs every transfer, and completes each request from
// that thread (WebRequest::Complete). Connections are kept and reused between requests to the same
// host (the multi handle's connection cache), and so are the easy handles of finished transfers (reset
// before each use, so no setting of one request leaks into the next). While nothing is to be done the
// thread sleeps in curl_multi_poll; Start and Abort wake it with curl_multi_wakeup.
//
// Every transfer: http/https only (also for redirects, at most 8), HTTPS peer and host verified against
// the system CA store or the request's / WebRequests' CA file, no signals, "Expect: 100-continue" off
// (it costs a round trip on every POST), progress reported to the request.
//
// Ownership: owns the network thread, the multi handle, one easy handle per transfer in flight and up to
// eight idle ones. The destructor stops the thread; transfers still in flight are dropped without
// completing (process exit).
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

    /// Queues `request` for the network thread. Any thread.
    void Start(const std::shared_ptr<WebRequest>& request) override;
    /// Queues an abort for the network thread. Any thread.
    void Abort(const std::shared_ptr<WebRequest>& request) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Engine

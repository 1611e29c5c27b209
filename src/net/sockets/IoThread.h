// IoThread: an io_context with one thread of its own running its completion handlers.
#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <thread>

namespace Net::Sockets {

class IoThread {
public:
    IoThread();
    ~IoThread();  // Stop
    IoThread(const IoThread&) = delete;
    IoThread& operator=(const IoThread&) = delete;

    asio::io_context& Context() { return _io; }
    // Stops running handlers and joins the thread; pending handlers are destroyed with the context.
    void Stop();
    bool IsRunning() const { return _thread.joinable(); }
    bool IsThisThread() const { return std::this_thread::get_id() == _thread.get_id(); }

private:
    asio::io_context _io{1};
    asio::executor_work_guard<asio::io_context::executor_type> _work;
    std::thread _thread;
};

}  // namespace Net::Sockets

#pragma once

#include "link/ServerStatus.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace test {

// Collects what a server thread reports, for a test thread to wait on.
template <typename T>
class Log
{
public:
    // Server thread.
    void add(T value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        items.push_back(std::move(value));
        changed.notify_all();
    }

    // Waits until at least n items have arrived; false on time-out.
    bool waitFor(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return items.size() >= n; });
    }

    // Waits until an item equal to value has arrived; false on time-out.
    bool waitForItem(const T& value, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout,
                                [&] { return std::find(items.begin(), items.end(), value) != items.end(); });
    }

    std::vector<T> snapshot() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return items;
    }

    std::size_t size() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return items.size();
    }

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<T> items;
};

using StatusLog = Log<int>;

inline bool contains(const std::vector<int>& v, int x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

} // namespace test

#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace Quorvanta {

template <typename Signature>
class Callback;

// A std::function that one thread may assign or empty while another calls it: a call either
// runs the target it found or, if emptied first, nothing. Assigned like a std::function:
//   server->onReceiveEvent = [this](Quorvanta::Event e) { ... };
//   server->onReceiveEvent = nullptr;
template <typename... Args>
class Callback<void(Args...)>
{
public:
    using Function = std::function<void(Args...)>;

    Callback() = default;
    Callback(const Callback&) = delete;
    Callback& operator=(const Callback&) = delete;

    // Any thread.
    template <typename F,
              typename = std::enable_if_t<!std::is_same<std::decay_t<F>, Callback>::value
                                          && std::is_constructible<Function, F&&>::value>>
    Callback& operator=(F&& f)
    {
        std::shared_ptr<const Function> next;
        Function function(std::forward<F>(f));
        if (function)
            next = std::make_shared<const Function>(std::move(function));
        replace(std::move(next));
        return *this;
    }

    // Any thread.
    Callback& operator=(std::nullptr_t)
    {
        replace(nullptr);
        return *this;
    }

    // Any thread.
    explicit operator bool() const { return static_cast<bool>(load()); }

    // Calls the target if there is one; the target runs outside the lock, so it may itself
    // assign callbacks. Returns whether it was called. Any thread.
    bool operator()(Args... args) const
    {
        const std::shared_ptr<const Function> target = load();
        if (!target)
            return false;
        (*target)(std::forward<Args>(args)...);
        return true;
    }

private:
    std::shared_ptr<const Function> load() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return current;
    }

    void replace(std::shared_ptr<const Function> next)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            current.swap(next);
        }
        // The old target is released here, outside the lock (or later by a call still running it).
    }

    mutable std::mutex mutex;
    std::shared_ptr<const Function> current;
};

} // namespace Quorvanta

#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Work that would hold the UI thread up (decoding a large reply, reading thousands of records,
// freeing them) runs on the workstation's worker threads. What runs there is plain data in, plain
// data out: it never touches a widget, AppState or anything else the UI thread owns, and nothing it
// throws leaves it.
namespace OffThread {

// Runs work on a worker thread. work must not throw.
void start(std::function<void()> work);
// Runs work on the reader thread, after the reads started before it: where replies are read. work
// must not throw.
void read(std::function<void()> work);
// Runs fn on the UI loop, later, under the global guard (from any thread).
void post(std::function<void()> fn);

// Frees value on a worker thread: a list of thousands of records is not freed on the UI thread.
template <class T> void release(T&& value) {
    static_assert(!std::is_lvalue_reference_v<T>, "release takes the value itself");
    auto held = std::make_shared<std::decay_t<T>>(std::move(value));
    start([held = std::move(held)]() mutable { held.reset(); });
}

// Puts next in place of target and frees what target held on a worker thread.
template <class T> void replace(T& target, T&& next) {
    T old = std::exchange(target, std::move(next));
    release(std::move(old));
}

// Waits until every task started so far has ended (tests; the application's exit).
void waitForIdle();

} // namespace OffThread

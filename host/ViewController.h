#pragma once

#include "HostProject.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

// The application module running in a view: owns the view that the module's entry filled.
// Releasing the controller deletes the view and everything the module built in it.
class ViewController {
public:
    using StartFn = int (*)(QWidget* view, int argc, const char* const* argv);
    // Makes the empty view that the module fills (a widget inside a window, or a window of its own
    // embedded in a native one).
    using ViewMaker = std::function<QWidget*()>;

    // Loads the module from the project's data folder and runs its entry in a new view of the given
    // size. On failure writes "Failed to create view controller." to standard error and gives null.
    // The view is made inside parent (the window it will be attached to), when given: moved there
    // after the module has filled it, every widget in it would be styled a second time.
    static std::unique_ptr<ViewController> create(int width, int height, const HostProject& project,
                                                  QWidget* parent = nullptr);
    static std::unique_ptr<ViewController> create(int width, int height, const HostProject& project,
                                                  const ViewMaker& makeView);
    // The same with an entry given directly (no module file), so tests can stand in for the module.
    static std::unique_ptr<ViewController> createWithEntry(int width, int height, const HostProject& project,
                                                           StartFn start, QWidget* parent = nullptr);
    static std::unique_ptr<ViewController> createWithEntry(int width, int height, const HostProject& project,
                                                           StartFn start, const ViewMaker& makeView);

    ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    QWidget* view() const { return m_view; }

    // Runs callback once, on the event loop, after the view has next been painted.
    void OnNextFrame(std::function<void()> callback);
    // Lays the view out and paints it now, off screen while it is not on the screen yet (its window
    // still hidden).
    void ForceRedraw();

private:
    ViewController() = default;

    QPointer<QWidget> m_view;
    std::vector<std::string> m_arguments;
    std::vector<const char*> m_argv;
};

#pragma once

#include "HostProject.h"
#include "ViewController.h"
#include "Win32Window.h"

#include <functional>
#include <memory>

// The main window: runs the application module in its view, embedded in the native window, and
// shows itself once the view has drawn its first frame.
class HostWindow : public Win32Window {
public:
    using ControllerFactory = std::function<std::unique_ptr<ViewController>(
        int width, int height, const HostProject& project, const ViewController::ViewMaker& makeView)>;

    explicit HostWindow(const HostProject& project, ControllerFactory createController = {});
    ~HostWindow() override;

    ViewController* viewController() const { return m_viewController.get(); }

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    HostProject m_project;
    ControllerFactory m_createController;
    std::unique_ptr<ViewController> m_viewController;
};

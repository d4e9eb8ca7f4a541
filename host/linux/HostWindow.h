#pragma once

#include "HostProject.h"
#include "TopLevelWindow.h"
#include "ViewController.h"

#include <functional>
#include <memory>

// The main window: runs the application module in its view and shows itself once the view has
// drawn its first frame.
class HostWindow : public TopLevelWindow {
    Q_OBJECT
public:
    using ControllerFactory =
        std::function<std::unique_ptr<ViewController>(int, int, const HostProject&, QWidget* parent)>;

    HostWindow(const HostProject& project, SystemTheme& theme, ControllerFactory createController = {});
    ~HostWindow() override;

protected:
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    void _watchFirstFrame();

    HostProject m_project;
    ControllerFactory m_createController;
    std::unique_ptr<ViewController> m_viewController;
};

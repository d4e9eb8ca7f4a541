#pragma once

#include <QPointer>
#include <QWidget>

class SystemTheme;

// A top-level window created hidden, with a title bar that follows the desktop's dark or light
// preference, one child content filling it, and optionally the end of the event loop when closed.
// A plain widget: a main window's layout (docks, tool bars, status bar) would be code and memory
// that the start maps for nothing. It reads to assistive tools as a window (a frame) named by its
// title, as a main window does.
class TopLevelWindow : public QWidget {
    Q_OBJECT
public:
    explicit TopLevelWindow(SystemTheme& theme, QWidget* parent = nullptr);
    ~TopLevelWindow() override;

    // Creates the native window, not shown. The origin is the outer frame's top-left corner, the size
    // the client area's. Both are logical pixels; Qt scales them for the screen's DPI itself, so they
    // are not scaled here again.
    bool CreateTopLevelWindow(const QString& title, const QPoint& origin, const QSize& size);
    void DestroyNativeWindow();
    QRect ClientArea() const;
    // The content becomes the window's only child, fitted to the client area, and takes the focus.
    void AttachChildContent(QWidget* content);
    QWidget* childContent() const { return m_childContent; }
    void SetQuitWhenClosed(bool quitWhenClosed);
    bool ShowNormal();

protected:
    virtual bool OnWindowCreated();
    virtual void OnWindowDestroyed();
    SystemTheme& theme() const { return m_theme; }

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void _applyTheme();

    SystemTheme& m_theme;
    bool m_quitWhenClosed = false;
    QPointer<QWidget> m_childContent;
};

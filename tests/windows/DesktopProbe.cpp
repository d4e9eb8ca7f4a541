// What the smoke test asks of the Windows desktop, from inside Wine:
//   desktop_probe windows IMAGE     the visible top-level windows of the program IMAGE, one a line:
//                                   "<class> <left> <top> <width> <height> <title>"
//   desktop_probe grab FILE.png     the visible windows of tarvelo.exe, saved as one picture
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// One top-level window as reported: its handle, class name, title and screen rectangle.
struct Found {
    HWND window;
    std::wstring className;
    std::wstring title;
    RECT rect;
};

std::wstring imageName(DWORD pid) {
    // Limited query rights are enough for the image path; an empty result means the process could
    // not be opened or queried.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return {};
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    const bool ok = QueryFullProcessImageNameW(process, 0, path, &size);
    CloseHandle(process);
    if (!ok)
        return {};
    // size now holds the number of characters written, without the terminator.
    std::wstring full(path, size);
    const size_t slash = full.find_last_of(L"\\/");
    // Keeps only the file name after the last backslash or slash, so a full path such as
    // C:\dir\app.exe gives app.exe.
    return slash == std::wstring::npos ? full : full.substr(slash + 1);
}

std::vector<Found> visibleWindowsOf(const std::wstring& image) {
    struct Context {
        std::wstring image;
        std::vector<Found> found;
    } context{image, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* context = reinterpret_cast<Context*>(data);
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            // Skips hidden windows and windows of other programs; image names compare without
            // regard to case, and returning TRUE continues the enumeration.
            if (!IsWindowVisible(window) || _wcsicmp(imageName(pid).c_str(), context->image.c_str()) != 0)
                return TRUE;
            Found f{window, {}, {}, {}};
            // Class names and titles longer than 255 characters are cut.
            wchar_t text[256] = {};
            GetClassNameW(window, text, 256);
            f.className = text;
            GetWindowTextW(window, text, 256);
            f.title = text;
            GetWindowRect(window, &f.rect);
            context->found.push_back(f);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&context));
    return context.found;
}

} // namespace

int main(int argc, char** argv) {
    // Exit code 2 marks a usage error, and 1 marks a failed grab.
    if (argc != 3) {
        std::fprintf(stderr, "usage: desktop_probe windows IMAGE | grab FILE.png\n");
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "windows") {
        const QString image = QString::fromLocal8Bit(argv[2]);
        // Width and height are the rectangle's right and bottom minus its left and top.
        for (const Found& f : visibleWindowsOf(image.toStdWString()))
            std::printf("%s %ld %ld %ld %ld %s\n", QString::fromStdWString(f.className).toUtf8().constData(),
                        f.rect.left, f.rect.top, f.rect.right - f.rect.left, f.rect.bottom - f.rect.top,
                        QString::fromStdWString(f.title).toUtf8().constData());
        return 0;
    }
    if (mode != "grab")
        return 2;
    // Set before the application is constructed, because Qt picks its platform at that point.
    qputenv("QT_QPA_PLATFORM", "windows");
    // Qt sees only the program name, not the mode and file arguments.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    const std::vector<Found> found = visibleWindowsOf(L"tarvelo.exe");
    if (found.empty()) {
        std::fprintf(stderr, "desktop_probe: no visible window of tarvelo.exe\n");
        return 1;
    }
    // The desktop's pixels within the windows' bounds (the view is drawn by its own child window).
    RECT bounds = found.front().rect;
    // The union covers every listed window, so one picture holds them all.
    for (const Found& f : found)
        UnionRect(&bounds, &bounds, &f.rect);
    // Window id 0 grabs from the whole screen, so the rectangle is cut from the desktop's pixels,
    // child windows included.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
        0, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "desktop_probe: could not grab or save the picture\n");
        return 1;
    }
    return 0;
}

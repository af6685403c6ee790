#pragma once
// Start-up: high-DPI behaviour, the application object, the choice of the
// ticker variant by Windows build, and the event loop.

#include <QApplication>
#include <QObject>
#include <memory>

class StartWindow : public QObject {
    Q_OBJECT
public:
    // Runs the whole program; returns once the application has quit.
    StartWindow(int& argc, char** argv);
    ~StartWindow() override;

    std::unique_ptr<QApplication> app;

private:
    void win10();
    void win11();
};

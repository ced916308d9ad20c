// What the window tests share: a test main that gives each run a fresh settings folder and records
// and answers the message boxes the program shows, start-up of the program's windows, and helpers
// for modal dialogs and framebuffer reads.
#pragma once

#include <QImage>
#include <QStringList>
#include <QTest>
#include <functional>
#include <optional>

class QWidget;

namespace TestSupport {

// The messages of the message boxes shown (and answered with Ok) since the last clear.
QStringList& Messages();
// Whether message boxes are recorded and answered (the default), or left open for a click.
void AnswerMessageBoxes(bool answer);

// Creates the seven windows and shows the main window as the event loop's start would.
void StartProgram();
// Shows the main window of windows already created, as StartProgram does.
void ShowProgram();
// Whether the test's display has a window manager (tests/support/with-display says so).
bool WindowManagerRuns();
// Closes dialogs left open and destroys the windows.
void StopProgram();

// Runs `action` on the next modal dialog once it is open (polls for up to 5 s); with a class
// name, on the next modal dialog of that class.
void OnNextModal(std::function<void(QWidget*)> action, const char* className = nullptr);
// Answers the next file dialog (open or save) as a user would: types `fileName`, a full path,
// into its name field and accepts it, or cancels it when no name is given.
void AnswerFileDialog(const std::optional<QString>& fileName);
// Closes every modal dialog that is open.
void CloseModals();

// The drawing area as shown: the surface's framebuffer in device pixels, top-left origin.
QImage Framebuffer();
// The main window as the X server shows it now: what has been presented, bars included.
QImage Screen();

} // namespace TestSupport

// A test main: fresh settings folder, message boxes recorded and answered, then QTest over the
// test object.
#define VORRIN_QTEST_MAIN(TestObject)                                                              \
    int main(int argc, char** argv) {                                                              \
        return TestSupport::RunTests(argc, argv, [] {                                              \
            TestObject tc;                                                                         \
            return QTest::qExec(&tc, QCoreApplication::arguments());                               \
        });                                                                                        \
    }

namespace TestSupport {
int RunTests(int argc, char** argv, const std::function<int()>& run);
}

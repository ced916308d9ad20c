// The wheel notches over the drawing area that the X server has already sent but the wheel
// handler has not had yet. They are seen as the program reads them from the server, before they
// become wheel events, so that a notch can tell whether more are waiting behind it. Elsewhere than
// on X nothing is seen, and no notch waits for another.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWindow>
#include <cstdint>
#include <deque>

class TQueuedWheel : public QAbstractNativeEventFilter {
public:
    // Watches the notches over `window` (a native window).
    explicit TQueuedWheel(QWindow* window);
    ~TQueuedWheel() override;
    TQueuedWheel(const TQueuedWheel&) = delete;
    TQueuedWheel& operator=(const TQueuedWheel&) = delete;

    // The notch of the wheel event with X time `time` reaches the handler: true when more notches
    // are waiting behind it. Notches seen long before it that never came (a window in the way)
    // are dropped.
    bool TakeOne(std::uint32_t time);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWindow> FWindow;
    std::uint8_t FXInputOpcode = 0;   // 0: the server has no XInput extension
    std::deque<std::uint32_t> FTimes; // X times of the notches seen, oldest first
};

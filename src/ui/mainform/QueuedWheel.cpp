#include "ui/mainform/QueuedWheel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {
// Buttons 4 and 5 are the vertical wheel, a notch away from the user and towards.
bool VerticalWheel(std::uint32_t button) {
    return button == 4 || button == 5;
}

// X times wrap around after 49 days: earlier is a negative difference.
bool Earlier(std::uint32_t a, std::uint32_t b) {
    return std::int32_t(a - b) < 0;
}

template <class T> T Field(const void* event, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const char*>(event) + offset, sizeof value);
    return value;
}

// An XInput 2 button press as the library hands it over: the 32 bytes of the event, the full
// sequence number, then the rest of the event.
constexpr std::uint16_t kXIButtonPress = 4;
constexpr size_t kXIDevice = 10, kXITime = 12, kXIDetail = 16, kXIWindow = 24, kXISource = 56,
                 kXIFlags = 60;
// Pressed by a device that scrolls smoothly, standing in for its scrolling: the wheel event
// comes from the scrolling itself, not from this press.
constexpr std::uint32_t kXIPointerEmulated = 1u << 16;

// How much later than its press a wheel event can be stamped, and how long a press seen can
// wait for its wheel event.
constexpr std::uint32_t kLaterMs = 50, kLongAgoMs = 2000;
// Beyond this many notches nothing is waiting any more: they went elsewhere.
constexpr size_t kMostWaiting = 64;
} // namespace

TQueuedWheel::TQueuedWheel(QWindow* window) : FWindow(window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    static const char kName[] = "XInputExtension";
    const xcb_query_extension_cookie_t cookie =
        xcb_query_extension(connection, sizeof kName - 1, kName);
    if (xcb_query_extension_reply_t* reply =
            xcb_query_extension_reply(connection, cookie, nullptr)) {
        if (reply->present)
            FXInputOpcode = reply->major_opcode;
        std::free(reply);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TQueuedWheel::~TQueuedWheel() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TQueuedWheel::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    // While a modal window is open the wheel over the drawing area is not handled at all.
    if (eventType != "xcb_generic_event_t" || !FWindow || !FWindow->handle() ||
        QGuiApplication::modalWindow())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint32_t window = std::uint32_t(FWindow->winId());
    std::uint32_t time = 0;
    switch (event->response_type & ~0x80) {
    case XCB_BUTTON_PRESS: {
        const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
        if (press->event != window || !VerticalWheel(press->detail))
            return false;
        time = press->time;
        break;
    }
    case XCB_GE_GENERIC: {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (FXInputOpcode == 0 || generic->extension != FXInputOpcode ||
            generic->event_type != kXIButtonPress ||
            // The press comes once from the master pointer, which makes the wheel event, and
            // once from the device itself.
            Field<std::uint16_t>(event, kXIDevice) == Field<std::uint16_t>(event, kXISource) ||
            Field<std::uint32_t>(event, kXIWindow) != window ||
            !VerticalWheel(Field<std::uint32_t>(event, kXIDetail)) ||
            (Field<std::uint32_t>(event, kXIFlags) & kXIPointerEmulated))
            return false;
        time = Field<std::uint32_t>(event, kXITime);
        break;
    }
    default:
        return false;
    }
    if (FTimes.size() == kMostWaiting)
        FTimes.pop_front();
    FTimes.push_back(time);
    return false; // seen only: the event goes on as ever
}

bool TQueuedWheel::TakeOne(std::uint32_t time) {
    // The wheel event's time can be a millisecond later than the press it comes from; a press
    // seen long before the event never became one.
    while (!FTimes.empty() && Earlier(FTimes.front(), time - kLongAgoMs))
        FTimes.pop_front();
    if (!FTimes.empty() && !Earlier(time + kLaterMs, FTimes.front()))
        FTimes.pop_front();
    return !FTimes.empty();
}

// The program's errors. Every failure is an exception whose what() is the exact message the
// user sees; the application's default handler shows it in a message box.
#pragma once

#include <QString>
#include <stdexcept>

class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    // `detail` says the cause in words where the program's message is terse ("JPEG error #15",
    // "Stream write error"): the library's or the system's own text. The program shows the
    // message alone; the export tool shows the detail in its place.
    Exception(const QString& message, const QString& detail)
        : std::runtime_error(message.toStdString()), FMessage(message), FDetail(detail) {}
    const QString& Message() const { return FMessage; }
    // The cause in words, whole ("Unsupported JPEG data precision 12", "Cannot open file a.bmp:
    // No such file or directory"); empty when the message says it already.
    const QString& Detail() const { return FDetail; }
    // The detail where there is one, else the message.
    const QString& Explained() const { return FDetail.isEmpty() ? FMessage : FDetail; }

private:
    QString FMessage;
    QString FDetail;
};

// A text that is not an integer, a value out of range.
class EConvertError : public Exception {
    using Exception::Exception;
};
// A file that cannot be opened for reading.
class EFOpenError : public Exception {
    using Exception::Exception;
};
// A file that cannot be created or replaced.
class EFCreateError : public Exception {
    using Exception::Exception;
};
// A stream that ends before the data it must hold.
class EReadError : public Exception {
    using Exception::Exception;
};
// A stream that does not take all the data written to it.
class EWriteError : public Exception {
    using Exception::Exception;
};
// Picture data that a reader rejects, or an unknown picture kind.
class EInvalidGraphic : public Exception {
    using Exception::Exception;
};
// A picture kind that cannot be turned into another.
class EInvalidGraphicOperation : public Exception {
    using Exception::Exception;
};
// A fatal error of libjpeg.
class EJPEG : public Exception {
    using Exception::Exception;
};
// Memory that cannot be had.
class EOutOfMemory : public Exception {
    using Exception::Exception;
};
// A failure of the settings store.
class ERegistryException : public Exception {
    using Exception::Exception;
};
// A failure of the help viewer.
class EOleError : public Exception {
    using Exception::Exception;
};
// A command the user stopped: it ends there, and the default handler says nothing.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

namespace Messages {
inline QString NotAnInteger(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}
inline QString CannotOpenFile(const QString& name) {
    return QStringLiteral("Cannot open file %1").arg(name);
}
inline QString CannotCreateFile(const QString& name) {
    return QStringLiteral("Cannot create file %1").arg(name);
}
inline QString StreamReadError() { return QStringLiteral("Stream read error"); }
inline QString StreamWriteError() { return QStringLiteral("Stream write error"); }
inline QString OutOfMemory() { return QStringLiteral("Out of memory"); }
inline QString JpegError(int code) { return QStringLiteral("JPEG error #%1").arg(code); }
// A message followed by its cause: "Cannot create file out.png: File name too long".
inline QString Because(const QString& message, const QString& cause) {
    return QStringLiteral("%1: %2").arg(message, cause);
}
// The system's own words for an errno value ("No space left on device").
QString SystemErrorText(int error);
} // namespace Messages

// "Cannot open file %s" with its cause in words as the detail.
inline EFOpenError CannotOpenError(const QString& shownName, const QString& cause) {
    const QString message = Messages::CannotOpenFile(shownName);
    return EFOpenError(message, Messages::Because(message, cause));
}

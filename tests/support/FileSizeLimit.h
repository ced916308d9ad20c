// A write that runs into the process's file size limit, for every user, root included: the limit
// is lowered for the write, with SIGXFSZ ignored so that the write fails (EFBIG) instead of ending
// the process; both come back afterwards.
#pragma once

#include "base/Errors.h"

#include <QString>
#include <csignal>
#include <optional>
#include <sys/resource.h>

// The message of the EWriteError that `write` threw with files limited to `bytes` (empty when it
// threw none); nothing when the limit could not be set.
template <class Write>
std::optional<QString> WriteErrorBeyondSizeLimit(rlim_t bytes, Write&& write) {
    rlimit saved{};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0)
        return std::nullopt;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limited) != 0) {
        std::signal(SIGXFSZ, oldHandler);
        return std::nullopt;
    }
    QString message;
    try {
        write();
    } catch (const EWriteError& e) {
        message = e.Message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    return message;
}

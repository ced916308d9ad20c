// vorrin3d-export run as a user runs it with no display (VORRIN_EXPORT_TOOL names the program),
// with what it printed and its exit status.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

struct ToolRun {
    int code = -1; // -1 when it crashed
    QString out, err;
};

// The environment the tool runs in: this one without a display; `variables` are added
// ("NAME=value").
inline QProcessEnvironment ToolEnvironment(const QStringList& variables = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    for (const QString& variable : variables)
        environment.insert(variable.section(QLatin1Char('='), 0, 0),
                           variable.section(QLatin1Char('='), 1));
    return environment;
}

// What a started run printed, once it has ended, and its exit status.
inline ToolRun Finished(QProcess& process) {
    EXPECT_TRUE(process.waitForFinished(120000));
    ToolRun run;
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

inline ToolRun Tool(const QStringList& arguments, const QStringList& variables = {}) {
    QProcess process;
    process.setProcessEnvironment(ToolEnvironment(variables));
    process.start(QStringLiteral(VORRIN_EXPORT_TOOL), arguments);
    return Finished(process);
}

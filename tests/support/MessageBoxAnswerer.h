// Answers every message box as it opens, as a user pressing its Ok button would, after handing
// its text on: runs without a user (tests, benchmarks) see the program's messages and go on.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <functional>

class TMessageBoxAnswerer : public QObject {
public:
    explicit TMessageBoxAnswerer(std::function<void(const QString&)> record)
        : FRecord(std::move(record)) {
        qApp->installEventFilter(this);
    }
    ~TMessageBoxAnswerer() override { qApp->removeEventFilter(this); }

    // While off, message boxes are neither recorded nor answered: they wait for a click.
    void SetActive(bool active) { FActive = active; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (FActive && event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                FRecord(box->text());
                // The box is shown before its own event loop starts; it is answered from there.
                QMetaObject::invokeMethod(
                    box, [box] { box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
            }
        return false;
    }

private:
    std::function<void(const QString&)> FRecord;
    bool FActive = true;
};

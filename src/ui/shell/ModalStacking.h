// Keeps every modal window of the program (dialogs, message boxes) above the stay-on-top tool
// windows: while one is open, those windows are lowered to the ordinary layer, and once the last
// one has closed they stay on top again. Their visibility and position are left alone.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

class TModalStacking : public QObject {
    Q_OBJECT
public:
    // Watches every window of the application; owned by `parent`.
    explicit TModalStacking(QObject* parent);
    ~TModalStacking() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ModalShown(QWidget* modal);
    void ModalGone(QObject* modal);
    void LowerToolWindows();
    void RestoreToolWindows();

    QList<QPointer<QObject>> FModals;  // the modal windows open now
    QList<QPointer<QWidget>> FLowered; // the stay-on-top windows lowered for them
};

// The frame of the modal window that closed last, while it closed less than `withinMs` ago;
// empty otherwise. What it covered is about to be repainted.
QRect RecentlyClosedModalFrame(int withinMs);
